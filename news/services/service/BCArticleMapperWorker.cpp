/*
 * Maps decoded "article" resources into Article records for the base mapper. The class registers
 * for the "article" model and supplies the base's overrides: a table that renames source keys to
 * record attributes, and relations built from an item's fields. The thema and dossier relations
 * come from referenced resources. The body is rebuilt from the "tab_format" items as a fresh,
 * consecutively numbered list of paragraph records.
 */
#include "news/services/service/BCArticleMapperWorker.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "platform/core/diagnostics/Log.h"

CORE_DEFINE_CLASS(BCArticleMapperWorker, BCMapperWorker, [](core::ClassBuilder<BCArticleMapperWorker>& c) {
    c.protocols({"RUDMapperRegistration"});
    c.classFunction("supportedModelName", [](const core::Value&) { return core::Value("article"); });
})

namespace {

// These are the only model names accepted as paragraphs; a body item of any other kind is logged
// and dropped.
constexpr std::array<std::string_view, 8> kParagraphModelNames{"p",    "particlerelative", "ptitre",  "pliste", "pflop",
                                                               "ptop", "pmedia",           "pexterne"};

// The match is exact and case-sensitive, and a name that is not a string never matches.
bool isParagraphModelName(const core::Value& name) {
    return name.isString() && std::find(kParagraphModelNames.begin(), kParagraphModelNames.end(), name.string()) !=
                                  kParagraphModelNames.end();
}

}  // namespace

const BCMapperWorker::MappingTable& BCArticleMapperWorker::mappingTable() const {
    // The table is built on the first call and never freed, so the returned reference stays valid
    // even while statics are being destroyed. A record attribute may list several source keys,
    // such as the three date keys.
    static const MappingTable& table = *new MappingTable{{"title", {"titre"}},
                                                         {"isLiked", {"is_liked"}},
                                                         {"shortDescription", {"description"}},
                                                         {"publishedBy", {"login"}},
                                                         {"mediaFingerprint", {"fingerprint_media"}},
                                                         {"dossierName", {"nom_world"}},
                                                         {"shareCount", {"nbr_reactions_total"}},
                                                         {"linkURLString", {"published_url_article"}},
                                                         {"tinyURLString", {"tinyurl"}},
                                                         {"mediaIdentifier", {"id_galerie_media", "id_galerie"}},
                                                         {"abstract", {"aresum", "resum"}},
                                                         {"publishedDate", {"published_date", "pub_date", "date"}}};
    return table;
}

bool BCArticleMapperWorker::buildRelations(const core::Dictionary& fields, const core::Value& cleanedIdentifier,
                                           core::Dictionary& relations) const {
    // A missing or null id_thema leaves no "thema" entry in relations at all.
    const core::Value& thema = fields.get("id_thema");
    if (!thema.isNilOrNull()) {
        core::Value record = mappedNested(referenceResource("thema", thema));
        // A reference that maps to nil also leaves the relation out, rather than storing nil.
        if (!record.isNil()) relations.set("thema", record);
    }
    const core::Value& dossier = fields.get("id_world_index");
    if (!dossier.isNilOrNull()) {
        core::Value record = mappedNested(referenceResource("world", dossier));
        if (!record.isNil()) relations.set("dossier", record);
    }

    const core::Value& body = fields.get("tab_format");
    // A body that is not an array adds no "paragraphSet"; an empty array stores an empty set.
    if (body.isArray()) {
        core::Array paragraphs;
        // The position counts only paragraphs that map. For [p, "x", pmedia without identifier,
        // ptitre], p gets 0 and ptitre gets 1.
        std::uint64_t position = 0;
        for (const core::Value& element : body.array()) {
            auto item = element.objectAs<RUDResource>();
            if (!item) continue;  // a raw value in the body is no paragraph
            if (!isParagraphModelName(item->modelName())) {
                CORE_LOG("Unsupported paragraph %@", item->modelName());
                continue;
            }
            if (item->identifier().isNilOrNull()) {
                CORE_LOG("skipping a %@ paragraph without identifier", item->modelName());
                continue;
            }
            // A copy: the decoded item stays as the decoder made it. The
            // article's cleaned identifier makes "12" and 12 one article's.
            auto paragraph = std::make_shared<RUDResource>();
            paragraph->setModelName(item->modelName());
            // For example, cleaned identifier 12 and item identifier 3 give "12_3", so paragraph
            // identifiers are unique across articles.
            paragraph->setIdentifier(
                core::Value(cleanedIdentifier.description() + "_" + item->identifier().description()));
            core::Dictionary paragraphFields = item->fields();
            // This overwrites any "position" the item itself carried.
            paragraphFields.set("position", core::Value(static_cast<std::int64_t>(position)));
            paragraph->setFields(std::move(paragraphFields));
            core::Value record = mappedNested(paragraph);
            if (record.isNil()) continue;  // the positions of the others close up
            paragraphs.push_back(std::move(record));
            ++position;
        }
        relations.set("paragraphSet", core::Value(std::move(paragraphs)));
    }
    // The method returns true in every case: skipped or unmapped parts never fail the article.
    return true;
}
