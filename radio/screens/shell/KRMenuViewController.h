#pragma once
// KRMenuViewController: the side panel's left panel. A header that opens the
// profile (or the login), a search bar, and one table of five sections:
// the news themas of the first news instance, the web radios, the
// track-history entry, the podcasts (all shows first) and the video
// channels. A tap starts the radio or tells the delegate which centre
// screen to show; the row of the current choice stays highlighted and is
// found again after reloads; the playing radio's row follows the player.
//
//   auto menu = KRMenuViewController::create(dependencies_);
//   menu->setDelegate(sidePanel);      // KRMenuViewControllerDelegate, weak
//
// The news section follows the stored news instances: instances listed
// after the menu was made fill it. Many stored radios are read over several
// turns of the main loop (HSArrayController::fetchOverTurns); their section
// fills, and the playing radio's row is marked, once they are there. Main
// thread only.

#include <memory>

#include "libs/controllers/HSArrayController.h"
#include "libs/tablekit/DODTableViewController.h"
#include "libs/tablekit/DODTableViewControllerDataSource.h"
#include "platform/core/objects/NotificationCenter.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/text/SearchBar.h"
#include "radio/core/model/KRMenuItemObject.h"
#include "radio/screens/base/KRBaseViewController.h"
#include "radio/screens/base/KRScreenDependencies.h"
#include "platform/ui/nib/Outlet.h"
#include "platform/ui/text/Label.h"
#include "platform/ui/core/View.h"
#include "radio/screens/shell/KRMenuViewControllerDelegate.h"

namespace ui {
class Button;
}

class BCInstance;
class BCInstanceRemoteArrayController;
class BCThema;
class KRMenuShowRemoteArrayController;
class KRMenuViewController;
class KRRadio;
class KRRadioRemoteArrayController;
class KRShow;
class KRVideoChannel;
class KRVideoChannelArrayController;

class KRMenuViewController : public KRBaseViewController,
                             public DODTableViewControllerDataSource,
                             public ui::SearchBarDelegate {
    UI_OBJECT(KRMenuViewController)
public:
    enum Section : long {
        SectionNews = 0,
        SectionRadios = 1,
        SectionWhatTrack = 2,
        SectionShows = 3,
        SectionVideos = 4
    };
    static constexpr long NumberOfSections = 5;

    // Made over the player controller handed, whose radio it marks and sets
    // (and its rows tick), then set up (observations hold it weakly).
    static core::Ref<KRMenuViewController> create(const KRScreenDependencies& dependencies);
    KRMenuViewController();
    ~KRMenuViewController() override;

    std::shared_ptr<KRMenuViewControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<KRMenuViewControllerDelegate> delegate) { delegate_ = std::move(delegate); }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidLayoutSubviews() override;

    // ---- rows and choices ------------------------------------------------------
    core::Ref<DODSectionDescriptionProtocol> sectionDescriptionAtIndex(DODTableViewController& controller,
                                                                       long index) override;
    core::Ref<ui::View> viewForHeaderInSection(DODTableViewController& controller, long section) override;
    // The header text of a section ("" outside 0..4).
    static std::string sectionTitle(long section);

    // Finds the item's row; when found, remembers it and selects the row.
    bool selectItem(const core::Value& item);
    std::optional<ui::IndexPath> indexPathForItem(const core::Value& item) const;
    void restoreSelection();
    const core::Value& lastSelectedItem() const { return lastSelectedItem_; }

    void didSelectThema(const core::Value& item);
    void didSelectRadio(const core::Value& radio);
    void didSelectWhatIsThisTrack(const core::Value& item);
    void didSelectShow(const core::Value& show);
    void didSelectVideoChannel(const core::Value& channel);
    void showProfile(core::Object* sender);

    void radiosDidChangeSignificantly();
    void radioPlayerDidSelectFooter();
    // Rebuilds the news section from the first instance's themas.
    void reloadThemas();
    void reloadTable();

    bool shouldBeginEditing(ui::SearchBar& searchBar) override;

    // ---- parts -------------------------------------------------------------------
    UI_OUTLET(ui::TableView, tableView)
    UI_OUTLET(ui::View, headerView)
    UI_OUTLET(ui::Label, headerTitleLabel)
    UI_OUTLET(ui::Label, headerSubtitleLabel)
    const core::Ref<ui::SearchBar>& searchBar();
    const core::Ref<DODTableViewController>& tableController();
    const core::Ref<KRRadioRemoteArrayController>& radioRemoteArrayController() const { return radios_; }
    const core::Ref<KRMenuShowRemoteArrayController>& showRemoteArrayController() const { return shows_; }
    const core::Ref<KRVideoChannelArrayController>& videoChannelArrayController() const { return videos_; }
    const core::Ref<BCInstanceRemoteArrayController>& instanceRemoteArrayController() const { return instances_; }
    const core::Ref<HSArrayController>& themaArrayController() const { return themas_; }
    const core::Ref<KRMenuItemObject>& whatIsThisTrackItem() const { return whatTrackItem_; }
    const core::Ref<KRMenuItemObject>& allShowsItem() const { return allShowsItem_; }
    core::Ref<BCInstance> firstInstance() const;

    void observeValueForKeyPath(std::string_view keyPath, core::Object& object, const core::Change& change,
                                core::ObservationContext context) override;

private:
    void setUp();
    void updateHeader();
    // The radios are there (fetched over several turns when many): the row
    // of the radio chosen meanwhile is marked, else the last choice again.
    void radiosFetched();

    std::weak_ptr<KRMenuViewControllerDelegate> delegate_;
    core::Ref<ui::SearchBar> searchBar_;
    // The header's whole area, which opens the profile; read as the header's text.
    core::Ref<ui::Button> headerButton_;
    core::Ref<DODTableViewController> tableController_;
    core::Ref<KRRadioRemoteArrayController> radios_;
    core::Ref<KRRadioPlayerController> radioPlayerController_;
    core::Ref<KRMenuShowRemoteArrayController> shows_;
    core::Ref<KRVideoChannelArrayController> videos_;
    core::Ref<BCInstanceRemoteArrayController> instances_;
    core::Ref<HSArrayController> themas_;
    core::Ref<HSArrayController> whatTrackItems_;
    // The rows of the podcasts section: the show controller's arranged
    // objects ("all the podcasts" first), kept as they change. The table
    // section reads its array controller as a plain one, which would miss
    // the first entry.
    core::Ref<HSArrayController> showItems_;
    core::Ref<KRMenuItemObject> whatTrackItem_;
    core::Ref<KRMenuItemObject> allShowsItem_;
    core::Value lastSelectedItem_;
    core::Ref<core::Object> themaInstance_;  // whose themas the news section lists
    std::vector<core::NotificationCenter::Token> tokens_;
    bool observing_ = false;
    bool markPlayedRadioWhenFetched_ = false;
};
