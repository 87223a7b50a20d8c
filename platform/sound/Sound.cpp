/*
 * Turns sampled sound resources into temporary WAV files and plays them, like movie files, through
 * GStreamer playbin elements. SndPlay parses the big-endian resource, writes the WAV and starts a
 * player. When the bus reports the end or an error, the player and file are removed and the
 * channel's waiting callbacks run. Movies share the player code but have no bus watch: their bus
 * is polled when the caller asks. SndNewChannel or a movie constructor must succeed first, because
 * these set gGst, which the other functions use unchecked.
 */
#include "platform/sound/Sound.h"

#include "platform/core/ByteOrder.h"
#include "platform/graphics/GraphicsInternal.h"
#include "platform/images/ImagesPrivate.h"
#include "platform/memory/Memory.h"
#include "platform/services/Services.h"
#include "platform/sound/GStreamerLibrary.h"

#include <glib.h>
#include <glib/gstdio.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const PXGStreamer* gGst = nullptr; // loaded with the first sound or movie

// Read only while a player is being made, so a change leaves existing players as they are.
bool gSilent = false;

bool StartGStreamer() {
    gGst = PXStartGStreamer();
    return gGst != nullptr;
}

// A player of one URI: playbin with the chosen output and no video window.
GstElement* NewPlayer(const std::string& uri) {
    GstElement* player = gGst->elementFactoryMake("playbin", nullptr);
    if (!player)
        return nullptr;
    // A new element has a floating reference. Sinking it makes the caller the owner, and
    // FreePlayer's unref gives that reference back.
    gGst->objectRefSink(player);
    g_object_set(player, "uri", uri.c_str(), nullptr);
    if (GstElement* video = gGst->elementFactoryMake("fakesink", nullptr))
        g_object_set(player, "video-sink", video, nullptr);
    if (gSilent) {
        if (GstElement* audio = gGst->elementFactoryMake("fakesink", nullptr)) {
            // A fakesink does not follow the clock by default and would run through the sound at
            // once. With sync on, silent playback lasts as long as audible playback.
            g_object_set(audio, "sync", TRUE, nullptr);
            g_object_set(player, "audio-sink", audio, nullptr);
        }
    }
    return player;
}

// An element must be in the NULL state before its last reference goes. The caller's pointer is
// cleared, so a second call does nothing.
void FreePlayer(GstElement*& player) {
    if (!player)
        return;
    gGst->elementSetState(player, GST_STATE_NULL);
    gGst->objectUnref(player);
    player = nullptr;
}

// ---- 'snd ' resources ----

struct SampledSound {
    UInt32 channels = 1;
    UInt32 rate = 0;
    UInt32 bits = 8;
    std::vector<UInt8> samples; // as WAV keeps them: 8-bit unsigned, 16-bit little-endian
};

// The offset of the sound header named by the first buffer or sound command.
bool FindSoundHeader(const UInt8* p, size_t n, size_t* header) {
    if (n < 6)
        return false;
    size_t at;
    UInt32 format = PXGetBig16(p);
    if (format == 1) {
        // Format 1 lists its data formats in 6 bytes each before the command count. With one entry
        // the count is at 4 + 6 = 10 and the first command at 12; in format 2 they are at 4 and 6.
        size_t formats = PXGetBig16(p + 2);
        at = 4 + formats * 6;
    } else if (format == 2) {
        at = 4;
    } else {
        return false;
    }
    if (at + 2 > n)
        return false;
    size_t commands = PXGetBig16(p + at);
    at += 2;
    for (size_t i = 0; i < commands && at + 8 <= n; i++, at += 8) {
        UInt32 cmd = PXGetBig16(p + at);
        // The high bit says that the command's last four bytes are an offset from the start of the
        // resource. Commands without it are passed over. Only the offset itself is checked against
        // n; the caller checks that the header fits.
        if ((cmd & 0x8000) && ((cmd & 0x7FFF) == bufferCmd || (cmd & 0x7FFF) == soundCmd)) {
            *header = PXGetBig32(p + at + 4);
            return *header < n;
        }
    }
    return false;
}

// Fills out from a standard or extended sound header. The values come from the resource, so each
// offset and size is checked against n before the bytes it covers are read. On false, out may be
// partly filled.
bool ReadSampledSound(const UInt8* p, size_t n, SampledSound* out) {
    size_t h;
    if (!FindSoundHeader(p, n, &h) || h + 22 > n)
        return false;
    UInt8 encode = p[h + 20];
    // The rate is 16.16 fixed point and its fraction is dropped: 0x56EE8BA3 becomes 0x56EE, 22254
    // samples a second.
    out->rate = PXGetBig32(p + h + 8) >> 16;
    size_t data, bytes;
    if (encode == 0x00) { // standard: 8-bit mono
        data = h + 22;
        bytes = PXGetBig32(p + h + 4);
    } else if (encode == 0xFF) { // extended
        if (h + 64 > n)
            return false;
        // The extended header has the channel count where the standard one has its byte count. Its
        // frame count is at 22, the sample size at 48 and the samples start at 64.
        out->channels = PXGetBig32(p + h + 4);
        out->bits = PXGetBig16(p + h + 48);
        if (out->channels < 1 || out->channels > 8 || (out->bits != 8 && out->bits != 16))
            return false;
        data = h + 64;
        // The count is in frames, so 1000 frames of 16-bit stereo make 1000 * 2 * 2 = 4000 bytes.
        bytes = size_t(PXGetBig32(p + h + 22)) * out->channels * (out->bits / 8);
    } else {
        return false; // compressed sounds are not read
    }
    // The test data > n must come before n - data, which is unsigned and would wrap to a huge
    // size.
    if (out->rate < 1000 || out->rate > 192000 || data > n || bytes > n - data || bytes == 0)
        return false;
    out->samples.assign(p + data, p + data + bytes);
    // The resource keeps 16-bit samples big-endian, so each pair of bytes is swapped; 8-bit
    // samples need no change.
    if (out->bits == 16)
        for (size_t i = 0; i + 1 < bytes; i += 2)
            std::swap(out->samples[i], out->samples[i + 1]);
    return true;
}

// Appends the low bytes of x, lowest first: 0x0102 in two bytes gives 02 01.
void PutLE(std::vector<UInt8>& v, UInt32 x, int bytes) {
    for (int i = 0; i < bytes; i++)
        v.push_back(UInt8(x >> (8 * i)));
}

// Builds the 44-byte header and the samples after it. The RIFF size leaves out its own first 8
// bytes, hence 36 plus the samples. For 16-bit stereo at 22050 a second, block is 4 and the byte
// rate 88200.
std::vector<UInt8> MakeWAV(const SampledSound& s) {
    std::vector<UInt8> v;
    UInt32 block = s.channels * (s.bits / 8);
    const char* riff = "RIFF";
    v.insert(v.end(), riff, riff + 4);
    PutLE(v, UInt32(36 + s.samples.size()), 4);
    const char* head = "WAVEfmt ";
    v.insert(v.end(), head, head + 8);
    PutLE(v, 16, 4);
    PutLE(v, 1, 2); // PCM
    PutLE(v, s.channels, 2);
    PutLE(v, s.rate, 4);
    PutLE(v, s.rate * block, 4);
    PutLE(v, block, 2);
    PutLE(v, s.bits, 2);
    const char* data = "data";
    v.insert(v.end(), data, data + 4);
    PutLE(v, UInt32(s.samples.size()), 4);
    v.insert(v.end(), s.samples.begin(), s.samples.end());
    return v;
}

// Writes the sound as a private temporary WAV file; its path, or empty.
std::string WriteTemporaryWAV(const SampledSound& s) {
    gchar* path = nullptr;
    int fd = g_file_open_tmp("pelorix-sound-XXXXXX.wav", &path, nullptr);
    if (fd < 0)
        return std::string();
    std::vector<UInt8> bytes = MakeWAV(s);
    size_t done = 0;
    // write may take fewer bytes than it is offered, so the loop goes on from where it stopped. If
    // it ends early, done stays short of the size and the incomplete file is deleted below.
    while (done < bytes.size()) {
        ssize_t w = write(fd, bytes.data() + done, bytes.size() - done);
        if (w <= 0)
            break;
        done += size_t(w);
    }
    close(fd);
    std::string result = path;
    g_free(path);
    if (done != bytes.size()) {
        g_unlink(result.c_str());
        return std::string();
    }
    return result;
}

// The conversion needs an absolute path; for a relative one it fails and the result is empty.
std::string FileURI(const std::string& path) {
    gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
    std::string s = uri ? uri : "";
    g_free(uri);
    return s;
}

// The player has one volume for both sides, so the louder side decides, capped at full. For
// 0x00400080 the left side's 0x80 wins and gives 0.5.
double VolumeFactor(UInt32 volume) {
    UInt32 left = volume & 0xFFFF, right = volume >> 16;
    return std::min(std::max(left, right), 0x0100u) / 256.0;
}

} // namespace

// ---- Sound channels -------------------------------------------------------------

struct SndChannel {
    SndCallBackUPP callback = nullptr;
    GstElement* player = nullptr;
    // The main loop source that listens to the player's bus; 0 when there is none, as during
    // synchronous play.
    guint busWatch = 0;
    std::string file; // the temporary WAV being played
    bool busy = false;
    UInt32 volume = 0x01000100;
    std::deque<SndCommand> waiting; // commands queued behind the sound
    // The pending source that runs waiting commands while nothing plays; 0 when none is pending.
    guint idleSource = 0;
};

namespace {

void RunWaitingCommands(SndChannelPtr chan) {
    while (!chan->waiting.empty()) {
        // The command is copied before it leaves the queue, as the callback gets a pointer to it.
        // A command queued by the callback is run by this same loop. The channel must outlive the
        // callback, since the loop reads it again.
        SndCommand cmd = chan->waiting.front();
        chan->waiting.pop_front();
        if (cmd.cmd == callBackCmd && chan->callback)
            chan->callback(chan, &cmd);
    }
}

// Brings the channel back to rest, whatever it was doing, even half set up by SndPlay. The watch
// goes first so that it cannot fire for a freed player, and the file goes after the player that
// reads it. Waiting commands stay queued.
void StopPlayer(SndChannelPtr chan) {
    if (chan->busWatch)
        g_source_remove(chan->busWatch);
    chan->busWatch = 0;
    FreePlayer(chan->player);
    if (!chan->file.empty())
        g_unlink(chan->file.c_str());
    chan->file.clear();
    chan->busy = false;
}

// The player is stopped before the callbacks run, so a callback finds the channel free and can
// start the next sound.
void Finished(SndChannelPtr chan) {
    StopPlayer(chan);
    RunWaitingCommands(chan);
}

gboolean OnBusMessage(GstBus*, GstMessage* message, gpointer data) {
    auto* chan = static_cast<SndChannelPtr>(data);
    GstMessageType type = GST_MESSAGE_TYPE(message);
    // An error ends the sound just as its normal end does, so callbacks queued behind a sound that
    // breaks off still run.
    if (type == GST_MESSAGE_EOS || type == GST_MESSAGE_ERROR) {
        chan->busWatch = 0; // this watch ends by returning false
        Finished(chan);
        return G_SOURCE_REMOVE;
    }
    return G_SOURCE_CONTINUE;
}

gboolean RunWaitingWhenIdle(gpointer data) {
    auto* chan = static_cast<SndChannelPtr>(data);
    // Cleared first so that a command queued from a callback can set up a new source. That one may
    // find the queue already empty, which is harmless. If a sound has started meanwhile, the
    // commands wait for its end.
    chan->idleSource = 0;
    if (!chan->busy)
        RunWaitingCommands(chan);
    return G_SOURCE_REMOVE;
}

} // namespace

OSErr SndNewChannel(SndChannelPtr* chan, SInt16 synth, long, SndCallBackUPP userRoutine) {
    if (!chan || (synth != 0 && synth != sampledSynth))
        return paramErr;
    *chan = nullptr;
    if (!StartGStreamer())
        return notEnoughHardwareErr;
    *chan = new SndChannel;
    (*chan)->callback = userRoutine;
    return noErr;
}

// The second argument is not used: the sound stops at once and waiting commands are dropped
// without their callbacks.
OSErr SndDisposeChannel(SndChannelPtr chan, Boolean) {
    if (!chan)
        return badChannel;
    StopPlayer(chan);
    // The idle source holds the channel's pointer, so it must be removed before the channel is
    // deleted.
    if (chan->idleSource)
        g_source_remove(chan->idleSource);
    delete chan;
    return noErr;
}

OSErr SndPlay(SndChannelPtr chan, Handle sndHandle, Boolean async) {
    if (!chan)
        return badChannel;
    if (!sndHandle || !*sndHandle)
        return paramErr;
    SampledSound sound;
    if (!ReadSampledSound(reinterpret_cast<const UInt8*>(*sndHandle),
                          size_t(GetHandleSize(sndHandle)), &sound))
        return badFormat;
    // The old sound is stopped only after the new one has been read, so a bad resource does not
    // interrupt it. The samples are copied by now and the handle is no longer needed.
    StopPlayer(chan);
    chan->file = WriteTemporaryWAV(sound);
    if (chan->file.empty())
        return ioErr;
    chan->player = NewPlayer(FileURI(chan->file));
    if (!chan->player) {
        StopPlayer(chan);
        return notEnoughHardwareErr;
    }
    g_object_set(chan->player, "volume", VolumeFactor(chan->volume), nullptr);
    if (gGst->elementSetState(chan->player, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        StopPlayer(chan);
        return notEnoughHardwareErr;
    }
    chan->busy = true;
    // The bus comes with a reference of its own, which both paths below release.
    GstBus* bus = gGst->elementGetBus(chan->player);
    // Synchronous play waits here without a time limit, then runs the waiting callbacks before it
    // returns.
    if (!async) {
        GstMessage* m = gGst->busTimedPopFiltered(
            bus, GST_CLOCK_TIME_NONE, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
        if (m)
            gGst->messageUnref(m);
        gGst->objectUnref(bus);
        Finished(chan);
        return noErr;
    }
    // Messages posted since the player started are kept on the bus, so a very short sound's end is
    // not missed. The watch is called once the main loop runs.
    chan->busWatch = gGst->busAddWatch(bus, OnBusMessage, chan);
    gGst->objectUnref(bus);
    return noErr;
}

OSErr SndDoImmediate(SndChannelPtr chan, const SndCommand* cmd) {
    if (!chan)
        return badChannel;
    if (!cmd)
        return paramErr;
    switch (cmd->cmd) {
    case nullCmd:
        return noErr;
    case quietCmd:
        // Commands queued behind the sound are not run or dropped by this; flushCmd empties the
        // queue.
        StopPlayer(chan);
        return noErr;
    case flushCmd:
        chan->waiting.clear();
        return noErr;
    case volumeCmd:
        // Stored even when nothing plays, because SndPlay gives each new player this volume.
        chan->volume = UInt32(cmd->param2);
        if (chan->player)
            g_object_set(chan->player, "volume", VolumeFactor(chan->volume), nullptr);
        return noErr;
    case callBackCmd:
        if (chan->callback) {
            // The callback takes a pointer it may write through, so it gets a copy and the
            // caller's command stays unchanged.
            SndCommand copy = *cmd;
            chan->callback(chan, &copy);
        }
        return noErr;
    default:
        return badFormat;
    }
}

OSErr SndGetChannelVolume(SndChannelPtr chan, UInt32* volume) {
    if (!chan)
        return badChannel;
    if (!volume)
        return paramErr;
    *volume = chan->volume;
    return noErr;
}

OSErr SndDoCommand(SndChannelPtr chan, const SndCommand* cmd, Boolean) {
    if (!chan)
        return badChannel;
    if (!cmd)
        return paramErr;
    // Only callBackCmd and nullCmd are queued. Others, such as volumeCmd, act at once, even ahead
    // of callbacks still waiting.
    if (cmd->cmd != callBackCmd && cmd->cmd != nullCmd)
        return SndDoImmediate(chan, cmd);
    if (chan->waiting.size() >= 128)
        return queueFull;
    chan->waiting.push_back(*cmd);
    // With nothing playing, no end of sound would run the queue, so an idle source does. One is
    // enough, as it empties the whole queue. The callback therefore comes from the main loop and
    // not from inside this call.
    if (!chan->busy && !chan->idleSource)
        chan->idleSource = g_idle_add(RunWaitingWhenIdle, chan);
    return noErr;
}

Boolean PXSndChannelBusy(SndChannelPtr chan) {
    return chan && chan->busy;
}

// ---- Movies ---------------------------------------------------------------------

struct MovieRecord {
    GstElement* player = nullptr;
    GstElement* frames = nullptr; // the picture sink, held; null for sound only
    // Set by the end or by an error, and cleared by StartMovie. failed is never cleared, so a
    // broken movie stays broken.
    bool done = false;
    bool failed = false;
};

namespace {

constexpr TimeScale kMovieTimeScale = 1000;

// Takes the end and error messages off the bus without waiting; messages of other kinds met on the
// way are discarded. An error sets both flags, so code waiting for the end also stops.
void PollMovie(Movie movie) {
    GstBus* bus = gGst->elementGetBus(movie->player);
    while (GstMessage* m =
               gGst->busPopFiltered(bus, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR))) {
        if (GST_MESSAGE_TYPE(m) == GST_MESSAGE_ERROR)
            movie->failed = true;
        movie->done = true;
        gGst->messageUnref(m);
    }
    gGst->objectUnref(bus);
}

bool Paused(Movie movie) {
    GstState state = GST_STATE_NULL;
    // A timeout of 0 asks for the state without waiting. PLAYING ranks above PAUSED, so a playing
    // movie also counts as paused here.
    gGst->elementGetState(movie->player, &state, nullptr, 0);
    return state >= GST_STATE_PAUSED;
}

} // namespace

Movie PXNewMovieFromSoundFilePath(const char* path) {
    if (!path || !StartGStreamer())
        return nullptr;
    std::string uri = FileURI(path);
    if (uri.empty())
        return nullptr;
    GstElement* player = NewPlayer(uri);
    if (!player)
        return nullptr;
    Movie movie = new MovieRecord;
    movie->player = player;
    return movie;
}

Movie PXNewMovieFromFilePath(const char* path) {
    Movie movie = PXNewMovieFromSoundFilePath(path);
    GstElement* frames = movie ? gGst->elementFactoryMake("gdkpixbufsink", nullptr) : nullptr;
    if (!frames)
        return movie; // its sound still plays
    // The movie holds its own reference to the sink beside the player's, so that the latest
    // picture can be read from it. The sink replaces the fakesink that NewPlayer set.
    movie->frames = static_cast<GstElement*>(gGst->objectRefSink(frames));
    // Otherwise the sink would post a bus message for each picture.
    g_object_set(frames, "post-messages", FALSE, nullptr);
    g_object_set(movie->player, "video-sink", frames, nullptr);
    return movie;
}

void DisposeMovie(Movie movie) {
    if (!movie)
        return;
    // The player goes first, so the picture sink has been shut down before the movie's reference
    // to it is released.
    FreePlayer(movie->player);
    if (movie->frames)
        gGst->objectUnref(movie->frames);
    delete movie;
}

namespace {

// The picture the sink holds now, for the caller to release; null for none.
GdkPixbuf* LastPixbuf(Movie movie) {
    GdkPixbuf* pixbuf = nullptr;
    if (movie && movie->frames && !movie->failed)
        g_object_get(movie->frames, "last-pixbuf", &pixbuf, nullptr);
    return pixbuf;
}

} // namespace

void GetMovieBox(Movie movie, Rect* box) {
    *box = Rect{0, 0, 0, 0};
    if (GdkPixbuf* pixbuf = LastPixbuf(movie)) {
        // The box has 16-bit sides, so a width of 40000 is cut to 32767 rather than turning
        // negative.
        box->right = SInt16(std::min(gdk_pixbuf_get_width(pixbuf), 0x7FFF));
        box->bottom = SInt16(std::min(gdk_pixbuf_get_height(pixbuf), 0x7FFF));
        g_object_unref(pixbuf);
    }
}

CGImageRef PXCopyMovieFrame(Movie movie) {
    GdkPixbuf* pixbuf = LastPixbuf(movie);
    if (!pixbuf)
        return nullptr;
    cairo_surface_t* surface = PXSurfaceFromPixbuf(pixbuf);
    g_object_unref(pixbuf);
    return surface ? PXCGImageAdoptSurface(surface) : nullptr;
}

// Not every format seeks (a raw stream may not), so the player is taken
// back to ready, which starts any movie over, and made ready to play again.
void GoToBeginningOfMovie(Movie movie) {
    if (!movie || movie->failed)
        return;
    // The state is noted before the reset. A movie that was prerolled or playing ends up paused at
    // the start, and StartMovie must be called to play it; one not yet prerolled stays at ready.
    GstState state = GST_STATE_NULL;
    gGst->elementGetState(movie->player, &state, nullptr, 0);
    gGst->elementSetState(movie->player, GST_STATE_READY);
    if (state >= GST_STATE_PAUSED)
        gGst->elementSetState(movie->player, GST_STATE_PAUSED);
}

// The time and rate are not used. Going to paused happens in the background, so this blocks for up
// to 5 seconds. Running out of time is not an error: only a failed change or an error message
// gives badFormat.
OSErr PrerollMovie(Movie movie, TimeValue, Fixed) {
    if (!movie)
        return paramErr;
    if (gGst->elementSetState(movie->player, GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE)
        return badFormat;
    GstState state = GST_STATE_NULL;
    GstStateChangeReturn r = gGst->elementGetState(movie->player, &state, nullptr, 5 * GST_SECOND);
    // Decoding errors arrive as bus messages, so the bus is read before failed is tested.
    PollMovie(movie);
    if (r == GST_STATE_CHANGE_FAILURE || movie->failed) {
        movie->failed = movie->done = true;
        return badFormat;
    }
    return noErr;
}

TimeValue GetMovieTime(Movie movie, void*) {
    gint64 position = 0;
    if (!movie || !gGst->elementQueryPosition(movie->player, GST_FORMAT_TIME, &position))
        return 0;
    // Positions are in nanoseconds and one unit is 1,000,000 of them: 2.5 seconds gives 2500.
    return TimeValue(position / (GST_SECOND / kMovieTimeScale));
}

Fixed GetMoviePreferredRate(Movie) {
    return 0x00010000;
}

TimeValue GetMovieDuration(Movie movie) {
    if (!movie || movie->failed)
        return 0;
    // The length is asked for once the file has been opened, so a movie not yet prerolled is
    // prerolled here, which can block. A playing movie is left alone.
    if (!Paused(movie) && PrerollMovie(movie, 0, 0x00010000) != noErr)
        return 0;
    gint64 duration = 0;
    if (!gGst->elementQueryDuration(movie->player, GST_FORMAT_TIME, &duration) || duration < 0)
        return 0;
    // Capped at the largest TimeValue, about 24.8 days in milliseconds.
    return TimeValue(std::min<gint64>(duration / (GST_SECOND / kMovieTimeScale), 0x7FFFFFFF));
}

TimeScale GetMovieTimeScale(Movie movie) {
    return movie ? kMovieTimeScale : 0;
}

void StartMovie(Movie movie) {
    if (!movie || movie->failed)
        return;
    movie->done = false;
    if (gGst->elementSetState(movie->player, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
        movie->failed = movie->done = true;
}

// Pausing keeps the position, so StartMovie goes on from there.
void StopMovie(Movie movie) {
    if (movie && !movie->failed)
        gGst->elementSetState(movie->player, GST_STATE_PAUSED);
}

Boolean IsMovieDone(Movie movie) {
    // No movie counts as done, so a loop waiting for the end does not hang.
    if (!movie)
        return true;
    PollMovie(movie);
    return movie->done;
}

void SetMovieVolume(Movie movie, SInt16 volume) {
    // Values outside 0 to 0x0100 are clamped, so a negative one is silent; 0x0080 gives 0.5.
    if (movie)
        g_object_set(movie->player, "volume", std::clamp(volume, SInt16(0), SInt16(0x0100)) / 256.0,
                     nullptr);
}

void MoviesTask(Movie movie, long maxMilliSecToUse) {
    // The deadline is in microseconds, so 5 milliseconds add 5000. A zero or negative limit still
    // gives one pass.
    gint64 end = g_get_monotonic_time() + gint64(std::max(0L, maxMilliSecToUse)) * 1000;
    do {
        // Handles what is pending without blocking. This is where sound channels learn of their
        // end and run callbacks.
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
        if (movie)
            PollMovie(movie);
        // The short sleep keeps the wait from using a whole processor, and the call may overrun
        // its limit by about that much.
        if (g_get_monotonic_time() < end)
            g_usleep(2000);
    } while (g_get_monotonic_time() < end);
}

void PXUseSilentSoundOutput(bool silent) {
    gSilent = silent;
}
