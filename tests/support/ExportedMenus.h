// A menu a program exports over the dbusmenu protocol (its global menu, its
// status item's menu), read back and chosen from as a desktop's panel does,
// with plain calls on the session bus.
#pragma once

#include <gio/gio.h>

#include <string>
#include <vector>

// One entry of an exported menu with the properties a panel shows.
struct PXTestMenuEntry {
    gint32 id = 0;
    std::string label;               // empty for a separator
    bool enabled = true;             // the protocol leaves the default out
    std::vector<unsigned char> icon; // the entry's picture (PNG); empty when none
    std::vector<PXTestMenuEntry> children;

    // The child with that label; null when there is none.
    const PXTestMenuEntry* Child(const std::string& label) const;
};

// A method call that leaves the loop running while it waits, so that an
// object of this process can answer it; the reply, or null on an error or
// after five seconds.
GVariant* PXTestBusCall(GDBusConnection* bus, const std::string& name, const std::string& path,
                        const char* interface, const char* method, GVariant* parameters);

// The menu of a GetLayout reply, every entry with its children; false when
// the reply is not a layout.
bool PXTestMenuFromLayout(GVariant* reply, PXTestMenuEntry* root);

// The whole menu exported at path by the bus name, every entry with its
// children; false when it cannot be read.
bool PXTestReadExportedMenu(GDBusConnection* bus, const std::string& name, const std::string& path,
                            PXTestMenuEntry* root);

// Chooses the entry with that id, as a panel does when the user clicks it;
// true once the program has taken the event.
bool PXTestClickExportedEntry(GDBusConnection* bus, const std::string& name,
                              const std::string& path, gint32 id);
