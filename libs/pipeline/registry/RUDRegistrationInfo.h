#pragma once
// The records that the worker registries keep: which worker class (by name)
// serves which key, with what priority.

#include <cstdint>
#include <string>

struct RUDRegistrationInfo {
    std::string workerClassName;
    std::int32_t priority = 0;
};

// Carries a content type or a URL path expression (one of the two).
struct RUDContentRegistrationInfo : RUDRegistrationInfo {
    std::string contentType;
    std::string urlPath;
};
struct RUDParserRegistrationInfo : RUDContentRegistrationInfo {};
struct RUDDecoderRegistrationInfo : RUDContentRegistrationInfo {};

struct RUDMapperRegistrationInfo : RUDRegistrationInfo {
    std::string modelName;
};

struct RUDFetcherWorkerSchemeRegistrationInfo {
    std::string workerClassName;
    std::string scheme;
    std::int32_t priority = 0;
};

struct RUDFetcherWorkerURLPathRegistrationInfo {
    std::string workerClassName;
    std::string pathRegularExpression;
    std::int32_t priority = 0;
    std::string scheme;
};
