#pragma once
// The pipeline's own error: a stage found no worker for its input.

inline constexpr const char* RUDPipelineErrorDomain = "rez.azivizivuvuzav.PipelineError";
inline constexpr long RUDPipelineErrorNoWorker = 1;
