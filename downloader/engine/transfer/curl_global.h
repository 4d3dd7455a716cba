#pragma once

// libcurl's process-wide start-up, shared by every part of the engine that
// makes easy handles. curl_easy_init would run it by itself on first use, but
// that is not thread-safe, and the engine's transfers start on several worker
// threads at once.
namespace engine {

// Runs curl_global_init(CURL_GLOBAL_ALL) once for the process, however many
// threads ask at the same time; every later call answers the first result.
// Never undone: libcurl stays initialised until the process ends.
bool ensureCurlGlobalInit();

}  // namespace engine
