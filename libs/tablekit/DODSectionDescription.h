#pragma once
// A section over the results of a fetch request in a managed object context.
// Its rows are the results of its last fetch (kept until clearCachedData,
// which the table view controller calls when it reloads the section); its
// row count is the store's count until a fetch is cached, and the cached
// results' count afterwards, so no row ever reads past the cached results.
#include "platform/core/objects/Class.h"
#include <functional>

#include "libs/tablekit/DODSectionDescriptionProtocol.h"
#include "platform/store/FetchRequest.h"
#include "platform/store/ManagedObjectContext.h"

class DODSectionDescription : public DODSectionDescriptionProtocol {
    CORE_OBJECT(DODSectionDescription)

public:
    // Null without a context.
    static core::Ref<DODSectionDescription> make(store::FetchRequest fetchRequest,
                                                 core::Ref<store::ManagedObjectContext> context);

    const store::FetchRequest& fetchRequest() const { return fetchRequest_; }
    const core::Ref<store::ManagedObjectContext>& managedObjectContext() const { return context_; }
    std::function<void(const core::Value&)> objectSelectedHandler;
    std::optional<std::string> title;
    core::Ref<ui::View> headerView;
    core::Ref<ui::View> footerView;
    bool preserveSelectionFlag = false;
    core::Dictionary userInfo;

    void executeFetchRequest();
    const std::optional<core::Array>& cachedResults() const { return cachedResults_; }

    std::optional<std::string> sectionTitle() const override { return title; }
    std::string sectionIdentifier() override;
    void setSectionIdentifier(std::string identifier) { identifier_ = std::move(identifier); }
    std::size_t numberOfRows() override;
    std::optional<bool> canSelectObjects() const override { return static_cast<bool>(objectSelectedHandler); }
    bool answersDidSelectObjectAtIndex() const override { return true; }
    void didSelectObjectAtIndex(std::size_t index) override;
    const core::Array* objectsInSection() override;
    void clearCachedData() override { cachedResults_.reset(); }
    core::Ref<ui::View> sectionHeaderView() override { return headerView; }
    core::Ref<ui::View> sectionFooterView() override { return footerView; }
    std::optional<bool> preserveSelection() const override { return preserveSelectionFlag; }

private:
    store::FetchRequest fetchRequest_;
    core::Ref<store::ManagedObjectContext> context_;
    std::string identifier_;
    std::optional<core::Array> cachedResults_;
};
