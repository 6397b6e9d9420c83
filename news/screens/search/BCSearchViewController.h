#pragma once
// BCSearchViewController: searches the articles of one news instance as the
// reader types. It builds a search bar that its host puts in its own
// navigation bar; 0.8 s after the text last changed (the text settled) it
// asks the news web service for the articles matching the trimmed text, 15
// to a page. A header above the results says what is searched and how many
// results there are ("RESULTATS POUR :", "RESULTAT POUR :", "AUCUN RESULTAT
// POUR :"; an answer of HTTP status 404 is no result); any other failure
// reads "RECHERCHE IMPOSSIBLE POUR :" with the error's text in a HUD.
// Results are rows of 90 points drawn by BCArticleCellController, with the
// more cell for the next page. A tapped article and the cancel button go to
// the delegate.
//
//   auto search = BCSearchViewController::initWithInstance(instance);
//   search->setDelegate(wrapper);
//   navigationItem()->setTitleView(search->searchBar());
//
// One request per settled text: a text that changes again within the delay
// is never searched, the search button searches at once in place of the
// scheduled search, a text that settles on what was just searched (a space
// added) asks nothing new, and emptying the text cancels the scheduled
// search (its late answer, if any, is ignored). States (ui::ContentState):
// results (data view), nothing searched (error view, at half opacity),
// loading (never chosen). Main thread only.

#include <optional>
#include <string>

#include "libs/tablekit/DODArrayControllerSectionDescription.h"
#include "libs/tablekit/DODTableViewController.h"
#include "libs/tablekit/DODTableViewControllerDataSource.h"
#include "news/screens/base/BCBaseViewController.h"
#include "news/services/lists/BCSearchArticlesRemoteArrayController.h"
#include "news/services/model/BCArticle.h"
#include "news/services/model/BCInstance.h"
#include "platform/core/objects/NotificationCenter.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/core/ContentState.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/lists/TableViewCell.h"
#include "platform/ui/text/Label.h"
#include "platform/ui/text/SearchBar.h"
#include "platform/ui/nib/Outlet.h"
#include "platform/ui/core/View.h"
#include "news/screens/search/BCSearchViewControllerDelegate.h"

class BCSearchViewController;

class BCSearchViewController : public BCBaseViewController,
                               public DODTableViewControllerDataSource,
                               public ui::SearchBarDelegate {
    UI_OBJECT(BCSearchViewController)
public:
    static constexpr double RowHeight = 90.0;
    // How long the text must stay unchanged before it is searched.
    static constexpr double SearchDelay = 0.8;
    // The header's change of text.
    static constexpr double HeaderAnimationDuration = 0.3;

    static core::Ref<BCSearchViewController> initWithInstance(core::Ref<BCInstance> instance);
    BCSearchViewController() = default;
    ~BCSearchViewController() override;

    const core::Ref<BCInstance>& instance() const { return instance_; }
    void setDelegate(std::weak_ptr<BCSearchViewControllerDelegate> delegate) { delegate_ = std::move(delegate); }
    // Made on first use.
    const core::Ref<ui::SearchBar>& searchBar();
    const core::Ref<BCSearchArticlesRemoteArrayController>& searchRemoteArrayController();
    const core::Ref<DODTableViewController>& searchResultsTableController();
    const core::Ref<DODArrayControllerSectionDescription>& searchSectionDescription() const { return section_; }
    long state() const { return states_.state(); }
    // The trimmed text waiting for the delay, if any.
    const std::optional<std::string>& scheduledSearchText() const { return scheduled_; }

    void viewDidLoad() override;

    // Searches `text` now (an empty text only clears the header).
    void doSearch(const std::string& text);
    void setState(long state) { setState(state, false); }
    void setState(long state, bool animated);
    ui::View* viewForState(long state) const { return states_.viewForState(state); }

    // ui::SearchBarDelegate
    void textDidChange(ui::SearchBar& searchBar, const std::string& searchText) override;
    void searchButtonClicked(ui::SearchBar& searchBar) override;
    void cancelButtonClicked(ui::SearchBar& searchBar) override;
    void textDidEndEditing(ui::SearchBar& searchBar) override;

    core::Ref<DODSectionDescriptionProtocol> sectionDescriptionAtIndex(DODTableViewController& controller,
                                                                       long index) override;

    // ---- outlets -------------------------------------------------------------
    UI_OUTLET(ui::View, dataView)
    UI_OUTLET(ui::View, errorView)
    UI_OUTLET(ui::View, loadingView)
    UI_OUTLET(ui::Label, errorLabel)
    UI_OUTLET(ui::Label, loadingLabel)
    UI_OUTLET(ui::TableView, resultTableView)
    UI_OUTLET(ui::View, searchHeaderView)
    UI_OUTLET(ui::Label, searchHeaderTitleLabel)
    UI_OUTLET(ui::Label, searchHeaderQueryLabel)
    UI_OUTLET(ui::TableViewCell, moreArticlesCell)
    UI_OUTLET(ui::Label, moreArticlesTitleLabel)
    UI_OUTLET(ui::ActivityIndicatorView, moreArticlesActivityIndicator)

private:
    void cancelScheduledSearch();
    void dropSearch();
    void searchDidComplete(const core::ErrorPtr& error);
    void moreTapped();
    void showArticle(const core::Ref<BCArticle>& article);
    void keyboardDidShow(const core::Notification& notification);
    void keyboardWillHide();

    core::Ref<BCInstance> instance_;
    std::weak_ptr<BCSearchViewControllerDelegate> delegate_;
    core::Ref<ui::SearchBar> searchBar_;
    core::Ref<BCSearchArticlesRemoteArrayController> search_;
    core::Ref<DODTableViewController> tableController_;
    core::Ref<DODArrayControllerSectionDescription> section_;
    // Data, error (nothing searched, at half opacity) or loading, each with its view.
    ui::ContentStateViews states_{ui::ContentStateData};
    std::optional<std::string> scheduled_;
    // The text of the last search sent to the current controller.
    std::optional<std::string> searched_;
    std::vector<core::NotificationCenter::Token> tokens_;
};
