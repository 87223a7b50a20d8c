// For the layer's own files: GStreamer, which plays sounds and movies. It
// and its helper libraries serve only those, so they are loaded with the
// first of them rather than at every start.
#pragma once

#include <gst/gst.h>

struct PXGStreamer {
    decltype(&::gst_bus_add_watch) busAddWatch = nullptr;
    decltype(&::gst_bus_pop_filtered) busPopFiltered = nullptr;
    decltype(&::gst_bus_timed_pop_filtered) busTimedPopFiltered = nullptr;
    decltype(&::gst_element_factory_make) elementFactoryMake = nullptr;
    decltype(&::gst_element_get_bus) elementGetBus = nullptr;
    decltype(&::gst_element_get_state) elementGetState = nullptr;
    decltype(&::gst_element_query_duration) elementQueryDuration = nullptr;
    decltype(&::gst_element_query_position) elementQueryPosition = nullptr;
    decltype(&::gst_element_set_state) elementSetState = nullptr;
    decltype(&::gst_init_check) initCheck = nullptr;
    decltype(&::gst_message_unref) messageUnref = nullptr;
    decltype(&::gst_object_ref_sink) objectRefSink = nullptr;
    decltype(&::gst_object_unref) objectUnref = nullptr;
};

// GStreamer loaded and initialised (once); null when it cannot be.
const PXGStreamer* PXStartGStreamer();
