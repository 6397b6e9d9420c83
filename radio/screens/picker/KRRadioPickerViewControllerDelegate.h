#pragma once
// What KRRadioPickerViewController tells its delegate.

#include "platform/core/objects/Object.h"

class KRRadio;
class KRRadioPickerViewController;

class KRRadioPickerViewControllerDelegate {
public:
    virtual ~KRRadioPickerViewControllerDelegate() = default;
    // Optional: sent only when answersDidPickRadio() is true.
    virtual bool answersDidPickRadio() const { return false; }
    virtual void didPickRadio(KRRadioPickerViewController& viewController, const core::Ref<KRRadio>& radio) {}
};
