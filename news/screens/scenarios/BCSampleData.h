#pragma once
// The samples the news kit's scenarios open, as the development server
// (tools/devserver) serves them: the sample reader and its password, the
// article with many comments and the dossier with many articles. The
// server names them from here, so that the scenarios and the server agree
// and the scenarios need nothing of the tools.
//
// The password is a development sample, never a real secret; it is taken
// from KESTREL_DEVSERVER_PASSWORD when that is set.

#include <cstdlib>
#include <string>

namespace bcscenarios {

// The sample reader (the user of the server's data/sess.json).
inline constexpr const char* SampleLogin = "lea";
// The sample reader's e-mail address.
inline constexpr const char* SampleEmail = "lea@example.org";
// The development sample password, used when KESTREL_DEVSERVER_PASSWORD is unset.
inline constexpr const char* DefaultSamplePassword = "brivo-dev-sample";
// KESTREL_DEVSERVER_PASSWORD, or the default sample.
inline std::string samplePassword() {
    const char* value = std::getenv("KESTREL_DEVSERVER_PASSWORD");
    return value && *value ? value : DefaultSamplePassword;
}
// The sample article with many comments.
inline constexpr long ManyCommentsArticle = 101;
// The sample dossier with many articles.
inline constexpr long ManyArticlesDossier = 501;

}  // namespace bcscenarios
