// Downloads through libcurl, driven from the event loop. libcurl brings some
// twenty-five libraries (TLS, Kerberos, LDAP ...) that only a version check
// needs, so it is loaded on the first download rather than at every start.
#include "platform/network/Downloads.h"
#include "platform/services/Services.h"

#include <curl/curl.h>
#include <gio/gio.h>
#include <glib-unix.h>

#include <algorithm>
#include <map>
#include <set>
#include <vector>

// Runs HTTPS transfers on one libcurl multi handle that the GLib main loop drives, so that nothing
// here waits for the network. Starting a download configures an easy handle and adds it to the
// multi handle; from then on libcurl asks through two callbacks for socket watches and one timer.
// Whichever of them fires goes through a single step, which tells started, lets libcurl work and
// then collects finished transfers. Data reaches the owner's notifier from inside that step. The
// shared state has no lock, so calls belong on the main loop's thread.
struct PXDownload {
    CURL* easy = nullptr;
    PXDownloadNotifier notifier = nullptr;
    void* context = nullptr;
    size_t maxBytes = 0;
    size_t received = 0;
    // True while the easy handle is in the multi handle and this object is in gRunning; Stop
    // undoes all three together.
    bool running = false;
    bool toldStarted = false;
    guint abortSource = 0; // the failed event of an abort, still to be told
};

namespace {

// decltype takes only the type of each libcurl function, so the table adds no link-time reference
// to the library.
struct Curl {
    decltype(&::curl_easy_cleanup) easyCleanup = nullptr;
    decltype(&::curl_easy_getinfo) easyGetinfo = nullptr;
    decltype(&::curl_easy_init) easyInit = nullptr;
    decltype(&::curl_easy_setopt) easySetopt = nullptr;
    decltype(&::curl_global_init) globalInit = nullptr;
    decltype(&::curl_multi_add_handle) multiAddHandle = nullptr;
    decltype(&::curl_multi_info_read) multiInfoRead = nullptr;
    decltype(&::curl_multi_init) multiInit = nullptr;
    decltype(&::curl_multi_remove_handle) multiRemoveHandle = nullptr;
    decltype(&::curl_multi_setopt) multiSetopt = nullptr;
    decltype(&::curl_multi_socket_action) multiSocketAction = nullptr;
};

// The library's entry points, or null when it cannot be loaded (then no
// download starts).
const Curl* LoadCurl() {
    return PXLoadLibraryTable<Curl>(
        "libcurl.so.4", "Downloads cannot start", [](void* lib, Curl& c) {
            // The chain ends at the first symbol that is not found and returns false, so a library
            // lacking one entry point counts as not bound.
            return PXBindSymbol(lib, "curl_easy_cleanup", c.easyCleanup) &&
                   PXBindSymbol(lib, "curl_easy_getinfo", c.easyGetinfo) &&
                   PXBindSymbol(lib, "curl_easy_init", c.easyInit) &&
                   PXBindSymbol(lib, "curl_easy_setopt", c.easySetopt) &&
                   PXBindSymbol(lib, "curl_global_init", c.globalInit) &&
                   PXBindSymbol(lib, "curl_multi_add_handle", c.multiAddHandle) &&
                   PXBindSymbol(lib, "curl_multi_info_read", c.multiInfoRead) &&
                   PXBindSymbol(lib, "curl_multi_init", c.multiInit) &&
                   PXBindSymbol(lib, "curl_multi_remove_handle", c.multiRemoveHandle) &&
                   PXBindSymbol(lib, "curl_multi_setopt", c.multiSetopt) &&
                   PXBindSymbol(lib, "curl_multi_socket_action", c.multiSocketAction);
        });
}

constexpr long kHTTPOK = 200;
constexpr long kMaxRedirects = 5;
constexpr UInt32 kMaxConnectSeconds = 20;

const Curl* gCurl = nullptr; // loaded with the first download
CURLM* gMulti = nullptr;
// Holds one GLib source for each socket libcurl wants watched; only WatchSocket changes it.
std::map<curl_socket_t, guint> gSocketSources;
guint gTimerSource = 0;
std::set<PXDownload*> gRunning;
std::string gTestDownloadAuthority;

void Tell(PXDownload* d, PXDownloadEvent event, const UInt8* bytes = nullptr, size_t length = 0) {
    d->notifier(d->context, event, bytes, length);
}

// The started event comes first, from the loop, before any data.
void TellStarted() {
    // A notifier may start another download, or dispose of its own, and so change gRunning; the
    // copy keeps that from breaking the iteration.
    std::vector<PXDownload*> fresh;
    for (PXDownload* d : gRunning)
        if (!d->toldStarted)
            fresh.push_back(d);
    for (PXDownload* d : fresh) {
        // Set before the call, because the notifier may dispose of the download and d must not be
        // touched afterwards.
        d->toldStarted = true;
        Tell(d, kPXDownloadStarted);
    }
}

// Takes a transfer out of the multi handle but keeps its easy handle for PXDisposeDownload. The
// running check makes a second call do nothing, so finishing, aborting and disposing can all come
// through here.
void Stop(PXDownload* d) {
    if (!d->running)
        return;
    d->running = false;
    gRunning.erase(d);
    gCurl->multiRemoveHandle(gMulti, d->easy);
}

void ReadFinished() {
    int left = 0;
    while (CURLMsg* message = gCurl->multiInfoRead(gMulti, &left)) {
        if (message->msg != CURLMSG_DONE)
            continue;
        PXDownload* d = nullptr;
        // Configure stored the download as the handle's private pointer, which leads from
        // libcurl's message back to its owner.
        gCurl->easyGetinfo(message->easy_handle, CURLINFO_PRIVATE, &d);
        long code = 0;
        gCurl->easyGetinfo(message->easy_handle, CURLINFO_RESPONSE_CODE, &code);
        // libcurl counts a 404 answer as a successful transfer, so the response code is checked
        // too. The body of such an answer has already gone out as data events; only the completed
        // event tells the owner that the data is good.
        bool ok = message->data.result == CURLE_OK && code == kHTTPOK;
        // Removing the handle invalidates the message, so the result and the code are read before
        // this. With running now false, an abort from the notifier does nothing.
        Stop(d);
        // The owner may dispose of the download from its notifier.
        Tell(d, ok ? kPXDownloadCompleted : kPXDownloadFailed);
    }
}

void Act(curl_socket_t socket, int events) {
    // Data events are sent from inside multiSocketAction, so started has to be told before it.
    TellStarted();
    int running = 0;
    gCurl->multiSocketAction(gMulti, socket, events, &running);
    ReadFinished();
}

gboolean OnSocket(gint fd, GIOCondition condition, gpointer) {
    int events = 0;
    if (condition & G_IO_IN)
        events |= CURL_CSELECT_IN;
    if (condition & G_IO_OUT)
        events |= CURL_CSELECT_OUT;
    if (condition & (G_IO_ERR | G_IO_HUP))
        events |= CURL_CSELECT_ERR;
    Act(fd, events);
    return G_SOURCE_CONTINUE;
}

gboolean OnTimeout(gpointer) {
    // GLib drops this source when the function returns. Clearing the ID first keeps ArmTimer,
    // which libcurl may call during Act, from removing it as well; a timer armed there is a new
    // source and survives the return below.
    gTimerSource = 0;
    Act(CURL_SOCKET_TIMEOUT, 0);
    return G_SOURCE_REMOVE;
}

int WatchSocket(CURL*, curl_socket_t socket, int what, void*, void*) {
    auto found = gSocketSources.find(socket);
    // A change of direction also arrives here, so the old watch goes first and a new one replaces
    // it; a socket never has two.
    if (found != gSocketSources.end()) {
        g_source_remove(found->second);
        gSocketSources.erase(found);
    }
    if (what == CURL_POLL_REMOVE)
        return 0;
    int condition = G_IO_ERR | G_IO_HUP;
    if (what & CURL_POLL_IN)
        condition |= G_IO_IN;
    if (what & CURL_POLL_OUT)
        condition |= G_IO_OUT;
    gSocketSources[socket] = g_unix_fd_add(socket, GIOCondition(condition), OnSocket, nullptr);
    return 0;
}

// Only while a transfer asks for one: an idle program has no timer.
int ArmTimer(CURLM*, long milliseconds, void*) {
    if (gTimerSource)
        g_source_remove(gTimerSource);
    gTimerSource = 0;
    // A negative time means that libcurl wants no timer. Zero is a real request and fires on a
    // coming turn of the loop.
    if (milliseconds >= 0)
        gTimerSource = g_timeout_add(guint(milliseconds), OnTimeout, nullptr);
    return 0;
}

size_t Receive(char* bytes, size_t size, size_t count, void* user) {
    PXDownload* d = static_cast<PXDownload*>(user);
    size_t length = size * count;
    // received never exceeds maxBytes, so the subtraction cannot wrap. With maxBytes 1000 and
    // received 900, a chunk of 100 passes and one of 101 returns 0, which libcurl takes as a write
    // error.
    if (length > d->maxBytes - d->received)
        return 0; // too large: the transfer ends as failed
    d->received += length;
    Tell(d, kPXDownloadDataAvailable, reinterpret_cast<const UInt8*>(bytes), length);
    return length;
}

bool StartMulti() {
    // A set gMulti means an earlier call went all the way through; after a failure the next
    // download tries again.
    if (gMulti)
        return true;
    gCurl = LoadCurl();
    if (!gCurl || gCurl->globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK)
        return false;
    gMulti = gCurl->multiInit();
    if (!gMulti)
        return false;
    // Both callbacks must be in place before a handle is added, because adding one already makes
    // libcurl ask for a timer.
    gCurl->multiSetopt(gMulti, CURLMOPT_SOCKETFUNCTION, WatchSocket);
    gCurl->multiSetopt(gMulti, CURLMOPT_TIMERFUNCTION, ArmTimer);
    return true;
}

bool Configure(CURL* easy, const PXDownloadOptions& options, PXDownload* d) {
    // libcurl reads a timeout of 0 as no limit of that kind, so 0 becomes 1 second. The connection
    // gets at most 20 seconds of the total: 60 gives 20, while 5 gives 5.
    const long seconds = long(std::max<UInt32>(options.timeoutSeconds, 1));
    // One refused option fails the whole setup, so no transfer runs without its certificate checks
    // or limits. MAXFILESIZE_LARGE turns away an answer whose announced size is too large; Receive
    // counts the bytes that really arrive.
    return gCurl->easySetopt(easy, CURLOPT_URL, options.url.c_str()) == CURLE_OK &&
           gCurl->easySetopt(easy, CURLOPT_PROTOCOLS_STR, "https") == CURLE_OK &&
           gCurl->easySetopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "https") == CURLE_OK &&
           gCurl->easySetopt(easy, CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK &&
           gCurl->easySetopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects) == CURLE_OK &&
           gCurl->easySetopt(easy, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
           gCurl->easySetopt(easy, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK &&
           gCurl->easySetopt(easy, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK &&
           gCurl->easySetopt(easy, CURLOPT_TIMEOUT, seconds) == CURLE_OK &&
           gCurl->easySetopt(easy, CURLOPT_CONNECTTIMEOUT,
                             std::min<long>(seconds, kMaxConnectSeconds)) == CURLE_OK &&
           gCurl->easySetopt(easy, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(options.maxBytes)) ==
               CURLE_OK &&
           gCurl->easySetopt(easy, CURLOPT_USERAGENT, options.userAgent.c_str()) == CURLE_OK &&
           gCurl->easySetopt(easy, CURLOPT_WRITEFUNCTION, Receive) == CURLE_OK &&
           gCurl->easySetopt(easy, CURLOPT_WRITEDATA, d) == CURLE_OK &&
           gCurl->easySetopt(easy, CURLOPT_PRIVATE, d) == CURLE_OK &&
           (gTestDownloadAuthority.empty() ||
            gCurl->easySetopt(easy, CURLOPT_CAINFO, gTestDownloadAuthority.c_str()) == CURLE_OK);
}

gboolean TellAborted(gpointer user) {
    PXDownload* d = static_cast<PXDownload*>(user);
    // Cleared before the call, since the notifier may dispose of the download, which would
    // otherwise try to remove this source while it runs.
    d->abortSource = 0;
    Tell(d, kPXDownloadFailed);
    return G_SOURCE_REMOVE;
}

} // namespace

OSStatus PXStartDownload(const PXDownloadOptions& options, PXDownloadNotifier notifier,
                         void* context, PXDownloadRef* download) {
    if (download)
        *download = nullptr;
    if (!notifier || !download || options.url.rfind("https://", 0) != 0 || options.maxBytes == 0)
        return paramErr;
    if (!StartMulti())
        return unimpErr;
    auto* d = new PXDownload;
    d->notifier = notifier;
    d->context = context;
    d->maxBytes = options.maxBytes;
    d->easy = gCurl->easyInit();
    // Adding the handle only arms a timer; the transfer begins when the loop fires it, after this
    // function has returned.
    if (!d->easy || !Configure(d->easy, options, d) ||
        gCurl->multiAddHandle(gMulti, d->easy) != CURLM_OK) {
        // Disposal copes with a half-built download: running is still false, so Stop does nothing,
        // and a null easy handle is skipped.
        PXDisposeDownload(d);
        return unimpErr;
    }
    d->running = true;
    gRunning.insert(d);
    *download = d;
    return noErr;
}

void PXAbortDownload(PXDownloadRef d) {
    if (!d || !d->running)
        return;
    Stop(d);
    // The failed event waits for the loop, so the notifier never runs inside the caller's abort.
    // Its ID is kept so that disposal can cancel it.
    d->abortSource = g_idle_add(TellAborted, d);
}

void PXDisposeDownload(PXDownloadRef d) {
    if (!d)
        return;
    // The order matters: the easy handle leaves the multi handle before its cleanup, and a waiting
    // abort event is cancelled before the object it points to is deleted.
    Stop(d);
    if (d->abortSource)
        g_source_remove(d->abortSource);
    if (d->easy)
        gCurl->easyCleanup(d->easy);
    delete d;
}

Boolean PXNetworkAvailable() {
    GNetworkMonitor* monitor = g_network_monitor_get_default();
    // Local connectivity means no route beyond this machine or its network; limited and portal
    // connectivity still count as available.
    return monitor && g_network_monitor_get_network_available(monitor) &&
           g_network_monitor_get_connectivity(monitor) != G_NETWORK_CONNECTIVITY_LOCAL;
}

void PXSetDownloadTestAuthority(const std::string& pemFile) {
    gTestDownloadAuthority = pemFile;
}
