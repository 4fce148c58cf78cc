// How the updater's requests are made: the application's agent name, never
// from the cache, and a bound on a server that stops sending.
#pragma once

#include "framework/internet.h"

#include <windows.h>
#include <wininet.h>

#include <memory>
#include <string>

// Always from the server: a cached version reply would hide a new build, and
// a downloaded program has no business in the browser cache.
inline constexpr DWORD kUpdateRequestFlags =
    INTERNET_FLAG_TRANSFER_ASCII | INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE;

// A server that sends nothing for this long ends the request instead of
// holding the login. Longer than the download's stall limit, so the waiting
// login gives up first and the system then frees the transfer's thread.
inline constexpr DWORD kUpdateReceiveTimeoutMs = 20000;

// A session for the updater's requests, with the receive time-out set.
// Throws fw::InternetException.
std::unique_ptr<fw::InternetSession> OpenUpdateSession();
