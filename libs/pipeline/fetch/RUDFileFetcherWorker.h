#pragma once
// RUDFileFetcherWorker: serves "file" URLs to the fetch stage as if they were
// web answers: status 200, the file's contents, and a "Content-Type" taken
// from the file's extension (exactly as written: "page.HTML" gets none), so
// that the parse stage picks its parser as for an HTTP answer. A file that
// cannot be read is reported by its error (domain "NSPOSIXErrorDomain", code
// errno), which ends the run.
//
// Only regular files are read: a folder, a FIFO or a device would otherwise
// block the read or never end it.

#include <optional>
#include <string>
#include <string_view>

#include "libs/pipeline/fetch/RUDFetcherWorker.h"

class RUDFileFetcherWorker : public RUDFetcherWorker {
    CORE_OBJECT(RUDFileFetcherWorker)
public:
    static constexpr const char* ReadErrorDomain = "NSPOSIXErrorDomain";
    // User-info key of a read error: the path that could not be read.
    static constexpr const char* FilePathErrorKey = "NSFilePath";

    // The media type of a file extension (no leading dot, case as written),
    // or nullopt for one the table does not know.
    static std::optional<std::string> mimeTypeForExtension(std::string_view extension);

    // Reads the file on the global queue and reports on the queue that
    // called it (the main queue in the pipeline).
    void startFetching() override;
};
