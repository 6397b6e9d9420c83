/*
 * Shows the network state in a label. While there is no error, the label's text is bound to the
 * screen's hasInternetConnectivity through a one-way transformer; an error replaces the binding
 * with the error's text. The caller keeps `bound` between calls, so the binding is made once and
 * undone only when it exists.
 */
#include "libs/bindings/HSConnectionStatus.h"

#include "libs/bindings/HSBindingOptions.h"
#include "libs/bindings/HSBindings.h"
#include "libs/bindings/HSBlocksValueTransformer.h"

void HSShowConnectionStatus(core::Object& label, core::Object& screen, const core::ErrorPtr& error, bool& bound,
                            const std::function<std::string(const std::string& key)>& localized) {
    if (error) {
        if (bound) HSBindings::unbind(label, "text");
        bound = false;
        label.setValueForKey(core::Value(error->localizedDescription()), "text");
        return;
    }
    if (bound) return;
    auto transformer = HSBlocksValueTransformer::initWithForwardBlock([localized](const core::Value& value) {
        // Any value that is not a number, nil included, counts as disconnected and picks the other
        // localized key.
        bool connected = value.isNumber() && value.boolValue();
        return core::Value(localized(connected ? "Connexion Internet active" : "Aucune connexion Internet"));
    });
    HSBindings::bind(label, "text", screen, "hasInternetConnectivity",
                     core::Dictionary{{HSValueTransformerBindingOption, core::Value(transformer)}});
    bound = true;
}
