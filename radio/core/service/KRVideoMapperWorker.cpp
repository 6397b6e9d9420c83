/*
 * Registers the Video worker for "youtube_video" resources; besides its table, it parses the
 * "published" text itself into "publishedDate".
 */
#include "radio/core/service/KRVideoMapperWorker.h"

#include <mutex>

#include "platform/core/formats/DateFormatter.h"

CORE_DEFINE_CLASS(KRVideoMapperWorker, KRMapperWorker, [](core::ClassBuilder<KRVideoMapperWorker>& c) {
    c.protocols({"RUDMapperRegistration"});
    c.classFunction("supportedModelName", [](const core::Value&) { return core::Value("youtube_video"); });
})

const KRMapperWorker::MappingTable& KRVideoMapperWorker::mappingTable() const {
    // "hq2" becomes the thumbnail URL and "embed" the video URL; the other fields keep their
    // meaning under new names.
    static const MappingTable& table = *new MappingTable{{"thumbnailURLString", "hq2"},
                                                         {"title", "title"},
                                                         {"summary", "description"},
                                                         {"videoURLString", "embed"},
                                                         {"author", "author"}};
    return table;
}

void KRVideoMapperWorker::fillForm(HSModelForm& form, const core::Dictionary& fields) const {
    const core::Value& published = fields.get("published");
    // A missing or non-text "published" sets no date.
    if (!published.isString()) return;
    static std::mutex mutex;
    // Allocated once and never freed; the POSIX locale and GMT make "2014-03-02T10:15:00.000Z"
    // read the same on every device.
    static core::DateFormatter& formatter =
        *new core::DateFormatter("yyyy'-'MM'-'dd'T'HH':'mm':'ss'.'SSS'Z'", "en_US_POSIX", "GMT");
    std::optional<core::Date> date;
    {
        // The lock covers only the parse, since the formatter is shared by all workers.
        std::lock_guard<std::mutex> lock(mutex);
        date = formatter.date(published.string());
    }
    // A text in another form gives the form no value: the stored date is cleared.
    if (date) form.setValueForFormProperty(core::Value(*date), "publishedDate");
}
