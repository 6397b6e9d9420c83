#pragma once
// BCThemaArticlesRemoteArrayController: the articles of a thema, newest
// first, page by page from the host of the thema's instance. Without a thema
// the list ends with BCClientErrorMissingSubject.
#include "news/services/lists/BCLimitOffsetRemoteArrayController.h"
#include "news/services/model/BCThema.h"

class BCThemaArticlesRemoteArrayController : public BCLimitOffsetRemoteArrayController {
    CORE_OBJECT(BCThemaArticlesRemoteArrayController)

public:
    // initWithThema
    static core::Ref<BCThemaArticlesRemoteArrayController> create(core::Ref<BCThema> thema);
    BCThemaArticlesRemoteArrayController() = default;

    core::Ref<BCThema> thema() const { return subjectAs<BCThema>(); }
    void setThema(core::Ref<BCThema> thema) { setSubject(std::move(thema), "thema"); }

    void listObjectsRemotelyWithOptions(const core::Dictionary& options, RemoteCompletion completion) override;

protected:
    void setUp(core::Ref<BCThema> thema);
};
