/*
 * Binds the GStreamer functions that sounds and movies use into a table of pointers, then
 * initialises GStreamer through that same table. The caller gets the table only when both steps
 * worked, so a non-null result means GStreamer is ready for use.
 */
#include "platform/sound/GStreamerLibrary.h"

#include "platform/services/Services.h"

namespace {

const PXGStreamer* LoadGStreamer() {
    return PXLoadLibraryTable<PXGStreamer>(
        "libgstreamer-1.0.so.0", "Sounds and movies cannot play", [](void* lib, PXGStreamer& g) {
            // The chain stops at the first symbol that does not bind and then yields false, so one
            // absent function fails the table as a whole.
            return PXBindSymbol(lib, "gst_bus_add_watch", g.busAddWatch) &&
                   PXBindSymbol(lib, "gst_bus_pop_filtered", g.busPopFiltered) &&
                   PXBindSymbol(lib, "gst_bus_timed_pop_filtered", g.busTimedPopFiltered) &&
                   PXBindSymbol(lib, "gst_element_factory_make", g.elementFactoryMake) &&
                   PXBindSymbol(lib, "gst_element_get_bus", g.elementGetBus) &&
                   PXBindSymbol(lib, "gst_element_get_state", g.elementGetState) &&
                   PXBindSymbol(lib, "gst_element_query_duration", g.elementQueryDuration) &&
                   PXBindSymbol(lib, "gst_element_query_position", g.elementQueryPosition) &&
                   PXBindSymbol(lib, "gst_element_set_state", g.elementSetState) &&
                   PXBindSymbol(lib, "gst_init_check", g.initCheck) &&
                   PXBindSymbol(lib, "gst_message_unref", g.messageUnref) &&
                   PXBindSymbol(lib, "gst_object_ref_sink", g.objectRefSink) &&
                   PXBindSymbol(lib, "gst_object_unref", g.objectUnref);
        });
}

} // namespace

const PXGStreamer* PXStartGStreamer() {
    // -1 means not tried, 0 failed, 1 ready. A failure is kept as well, so later calls return null
    // without loading again.
    static int started = -1;
    static const PXGStreamer* gst = nullptr;
    if (started < 0) {
        gst = LoadGStreamer();
        started = gst && gst->initCheck(nullptr, nullptr, nullptr) ? 1 : 0;
    }
    return started == 1 ? gst : nullptr;
}
