/*
 * Registers HSAccountCredential's two optional strings as NSString-typed properties and implements
 * their setters and a description that leaves both values out. The helpers map a missing string to
 * an empty core::Value and any non-string value back to a missing string, so a string that is
 * present but empty keeps its presence both ways.
 */
#include "libs/accounts/HSAccountCredential.h"

#include "platform/core/objects/Class.h"

namespace {

core::Value optionalValue(const std::optional<std::string>& text) { return text ? core::Value(*text) : core::Value(); }

// A non-string value is not converted but becomes missing: a Value holding 5, for example, sets
// the token to nullopt.
std::optional<std::string> optionalString(const core::Value& value) {
    if (value.isString()) return value.string();
    return std::nullopt;
}

}  // namespace

CORE_DEFINE_CLASS(HSAccountCredential, core::Object, [](core::ClassBuilder<HSAccountCredential>& c) {
    c.property(
        "oauthToken", "NSString",
        [](const core::Object& o) { return optionalValue(static_cast<const HSAccountCredential&>(o).oauthToken()); },
        [](core::Object& o, const core::Value& v) {
            static_cast<HSAccountCredential&>(o).setOauthToken(optionalString(v));
        });
    c.property(
        "oauthTokenSecret", "NSString",
        [](const core::Object& o) {
            return optionalValue(static_cast<const HSAccountCredential&>(o).oauthTokenSecret());
        },
        [](core::Object& o, const core::Value& v) {
            static_cast<HSAccountCredential&>(o).setOauthTokenSecret(optionalString(v));
        });
});

HSAccountCredential::HSAccountCredential(std::optional<std::string> oauthToken,
                                         std::optional<std::string> oauthTokenSecret)
    : oauthToken_(std::move(oauthToken)), oauthTokenSecret_(std::move(oauthTokenSecret)) {}

void HSAccountCredential::setOauthToken(std::optional<std::string> token) {
    setProperty("oauthToken", oauthToken_, std::move(token));
}

void HSAccountCredential::setOauthTokenSecret(std::optional<std::string> secret) {
    setProperty("oauthTokenSecret", oauthTokenSecret_, std::move(secret));
}

// Fixed text that reads no field, so neither a secret nor whether one is present can appear.
std::string HSAccountCredential::description() const { return "<HSAccountCredential: secrets hidden>"; }
