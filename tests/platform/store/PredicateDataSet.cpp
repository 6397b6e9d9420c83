/*
 * Inserts the shared fixture rows into a context one key at a time and leaves them unsaved. Radios
 * are inserted first, then eight tracks that each link to a radio or to none, then users, then
 * dossiers linked to users, then articles linked to dossiers. Each relationship value is therefore
 * an object inserted earlier. The returned Objects keeps a reference to each object so that
 * callers can name objects in predicates and re-fetch them after a save.
 */
#include "tests/platform/store/PredicateDataSet.h"

#include "platform/core/formats/Date.h"

namespace predicatedata {

Objects insert(store::ManagedObjectContext& context) {
    // add inserts an object of the named entity and sets each dictionary entry through
    // setValueForKey. Null values are set as they come, which is how the rows get their nil holes.
    auto add = [&](const char* entity, core::Dictionary values) {
        auto object = context.insertNewObject(entity, nullptr);
        for (const auto& [key, value] : values) object->setValueForKey(value, key.string());
        return object;
    };
    Objects o;
    o.radioOne = add("Radio", {{"identifier", 1}, {"title", "One"}, {"enabled", true}});
    o.radioTwo = add("Radio", {{"identifier", 2}, {"title", "Two"}, {"enabled", false}});
    // Every column holds at least one nil, and some values repeat: rating 2.5 and date 2000 are on
    // both track 2 and track 8. Titles "alpha" and "Alpha" differ only in case, track 6's title is
    // the text "3", and track 8 has empty texts rather than nil.
    struct Row {
        int id;
        core::Value title, artist, rating, date, small, price;
        core::Ref<store::ManagedObject> radio;
    } rows[] = {
        {1, "Alpha", "Alpha", 1.5, core::Date{1000}, -3, core::Decimal(25, -1), o.radioOne},
        {2, "Bravo", "Zed", 2.5, core::Date{2000}, 0, core::Decimal(5), o.radioOne},
        {3, "Charlie", nullptr, 3.0, nullptr, 7, nullptr, o.radioTwo},
        {4, nullptr, "Yan", nullptr, core::Date{4000}, nullptr, core::Decimal(1), o.radioTwo},
        {5, "alpha", "alpha", 5.0, core::Date{5000}, 2, nullptr, nullptr},
        {6, "3", nullptr, 0.5, core::Date{500}, nullptr, core::Decimal(25, -1), nullptr},
        {7, "Étoile", "X", 3.0, core::Date{7000}, 1, nullptr, o.radioOne},
        {8, "", "", 2.5, core::Date{2000}, -1, core::Decimal(0), o.radioTwo},
    };
    // Tracks are pushed in row order, so tracks[i] has identifier i + 1; the tests rely on this,
    // for example tracks[2] is track 3.
    for (const Row& r : rows) {
        auto track = add("Track", {{"identifier", r.id},
                                   {"title", r.title},
                                   {"artist", r.artist},
                                   {"rating", r.rating},
                                   {"dateCreated", r.date},
                                   {"small", r.small},
                                   {"price", r.price}});
        // Only rows that name a radio set the relationship, so tracks 5 and 6 keep a nil radio.
        if (r.radio) track->setValueForKey(core::Value(r.radio), "radio");
        o.tracks.push_back(track);
    }
    o.ann = add("User", {{"identifier", 1}, {"login", "ann"}});
    o.bob = add("User", {{"identifier", 2}, {"login", "bob"}});
    // Dossier identifiers are texts, unlike the integer identifiers elsewhere. d3 is left without
    // a user.
    o.dossiers = {add("Dossier", {{"identifier", "d1"}, {"user", o.ann}}),
                  add("Dossier", {{"identifier", "d2"}, {"user", o.bob}}), add("Dossier", {{"identifier", "d3"}})};
    // Article 5 has no dossier, and article 4's dossier d3 has no user, so paths through
    // dossier.user meet nil after one hop and after two hops.
    struct ArticleRow {
        int id;
        bool read;
        core::Ref<store::ManagedObject> dossier;
    } articleRows[] = {{1, false, o.dossiers[0]},
                       {2, true, o.dossiers[0]},
                       {3, false, o.dossiers[1]},
                       {4, false, o.dossiers[2]},
                       {5, false, nullptr}};
    for (const auto& a : articleRows) {
        auto article = add("Article", {{"identifier", a.id}, {"read", a.read}});
        if (a.dossier) article->setValueForKey(core::Value(a.dossier), "dossier");
        o.articles.push_back(article);
    }
    return o;
}

}  // namespace predicatedata
