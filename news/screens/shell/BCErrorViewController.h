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

class BCErrorViewController : public BCBaseViewController {
    CORE_OBJECT(BCErrorViewController)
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

    core::Ref<ui::Label> errorLabel() const { return errorLabel_.lock(); }
    void setErrorLabel(core::Ref<ui::Label> label) { errorLabel_ = label; }
    core::Ref<ui::Label> connectionStatusLabel() const { return connectionStatusLabel_.lock(); }
    void setConnectionStatusLabel(core::Ref<ui::Label> label) { connectionStatusLabel_ = label; }
    core::Ref<ui::ImageView> imageView() const { return imageView_.lock(); }
    void setImageView(core::Ref<ui::ImageView> view) { imageView_ = view; }

private:
    void showConnectionText();
    core::ErrorPtr error_;
    core::Ref<net::Reachability> reachability_;
    core::NotificationCenter::Token token_;
    bool hasInternetConnectivity_ = false;
    bool bound_ = false;
    core::WeakRef<ui::Label> errorLabel_;
    core::WeakRef<ui::Label> connectionStatusLabel_;
    core::WeakRef<ui::ImageView> imageView_;
};
