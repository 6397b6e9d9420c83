#pragma once
// BCErrorViewController: the screen of the kit's own application when no
// list of news instances could be had: the launch picture, a fixed text and
// a connection text. Given an error, the connection text is the error's
// description; otherwise it follows the network live, "Connexion Internet
// active" or "Aucune connexion Internet", through the screen's own
// reachability monitor.

#include "news/screens/base/BCBaseViewController.h"
#include "platform/core/objects/NotificationCenter.h"
#include "platform/net/Reachability.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/text/Label.h"
#include "platform/ui/nib/Outlet.h"

class BCErrorViewController : public BCBaseViewController {
    UI_OBJECT(BCErrorViewController)
public:
    static core::Ref<BCErrorViewController> create();
    BCErrorViewController() = default;
    ~BCErrorViewController() override;

    // The listing's error (null: the live connection text). Set before the
    // view loads, or later: the text follows.
    const core::ErrorPtr& error() const { return error_; }
    void setError(core::ErrorPtr error);
    const core::Ref<net::Reachability>& reachability() const { return reachability_; }
    bool hasInternetConnectivity() const { return hasInternetConnectivity_; }
    void setHasInternetConnectivity(bool value) {
        setProperty("hasInternetConnectivity", hasInternetConnectivity_, value);
    }

    void viewDidLoad() override;

    UI_OUTLET(ui::Label, errorLabel)
    UI_OUTLET(ui::Label, connectionStatusLabel)
    UI_OUTLET(ui::ImageView, imageView)

private:
    void showConnectionText();
    core::ErrorPtr error_;
    core::Ref<net::Reachability> reachability_;
    core::NotificationCenter::Token token_;
    bool hasInternetConnectivity_ = false;
    bool bound_ = false;
};
