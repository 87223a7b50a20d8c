// Small downloads over HTTPS that never block the loop: the transfer runs on
// the main loop's own file and timer sources, and tells its owner what
// happens through a notifier, as the events of the transfer arrive.
//
// Only HTTPS is spoken, redirects included, with the server's certificate
// checked against the system's authorities; an answer larger than the
// download's bound, a transfer that takes longer than its time limit and
// every refusal end the download as failed.
#pragma once

#include "platform/core/Core.h"

#include <string>

struct PXDownload;
typedef PXDownload* PXDownloadRef;

// What the notifier hears, in order: started, then data (any number of
// times), then exactly one of failed or completed.
enum PXDownloadEvent : UInt32 {
    kPXDownloadStarted = 1,
    kPXDownloadFailed = 7,
    kPXDownloadCompleted = 9,
    kPXDownloadDataAvailable = 21,
};

// bytes and length are the newly arrived data (data events only); they are
// valid during the call.
typedef void (*PXDownloadNotifier)(void* context, PXDownloadEvent event, const UInt8* bytes,
                                   size_t length);

struct PXDownloadOptions {
    std::string url;
    std::string userAgent;
    size_t maxBytes = 1 << 20;
    UInt32 timeoutSeconds = 60;
};

// Starts the download; paramErr for a missing argument or a URL that is not
// https, unimpErr when the transfer library cannot start. The notifier is
// called from the main loop, never from inside this call.
OSStatus PXStartDownload(const PXDownloadOptions& options, PXDownloadNotifier notifier,
                         void* context, PXDownloadRef* download);
// Ends a running transfer: its notifier hears failed (from the main loop).
// Nothing for a download that has ended.
void PXAbortDownload(PXDownloadRef download);
// Frees the download; a running one ends without telling its notifier.
void PXDisposeDownload(PXDownloadRef download);

// Whether the network can reach outside this machine (a route to the
// outside exists), without asking any server.
Boolean PXNetworkAvailable();

// Tests: trust the authorities of this PEM file in place of the system's
// (empty: the system's again).
void PXSetDownloadTestAuthority(const std::string& pemFile);
