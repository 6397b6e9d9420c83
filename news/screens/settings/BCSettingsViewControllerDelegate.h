/*
 * Declares the one optional callback, sent only when answersDidSelectChangePassword returns true.
 */
#pragma once
// What BCSettingsViewController tells its delegate.

class BCSettingsViewController;

class BCSettingsViewControllerDelegate {
public:
    virtual ~BCSettingsViewControllerDelegate() = default;
    virtual bool answersDidSelectChangePassword() const { return false; }
    virtual void didSelectChangePassword(BCSettingsViewController&) {}
};
