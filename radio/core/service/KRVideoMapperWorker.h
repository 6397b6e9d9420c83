#pragma once
// KRVideoMapperWorker: maps a "youtube_video" resource of the radio service to a Video record.
// The publication date is read by the worker itself: a UTC time with
// milliseconds and a final Z ("2014-03-02T10:15:00.000Z").

#include "radio/core/service/KRMapperWorker.h"

class KRVideoMapperWorker : public KRMapperWorker {
    CORE_OBJECT(KRVideoMapperWorker)

protected:
    std::string entityName() const override { return "Video"; }
    const MappingTable& mappingTable() const override;
    void fillForm(HSModelForm& form, const core::Dictionary& fields) const override;
};
