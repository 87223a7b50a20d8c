// Item descriptions: the one form in which anything that can become a slot's
// item (a file, folder, volume, application, alias record, URL or pasteboard
// data) is handed to the dock model. A description is a mutable dictionary
// keyed by the item property keys; a key is present only when its value is
// known. The caller owns it and releases it after applying it to a slot
// (SetSlotFromDictionary).
//
// Icons travel as icon-family data ("Icon") when asked for; an in-memory icon
// reference is never carried in a dictionary (the slot reader never takes
// one), so without iconAsFamily the reader takes the item's icon from its
// file itself.
#pragma once

#include "model/PXSlots.h"
#include "platform/appleevents/AppleEvents.h"
#include "platform/cf/CF.h"
#include "platform/core/Core.h"
#include "platform/dragdrop/DropData.h"
#include "platform/files/Files.h"

// The description of a file-system object. noAlias leaves out the alias and
// the Trash test; noIcon the icon keys; noName the name; noLabel the label;
// iconAsFamily asks for the "Icon" data; resolveAliasFile describes the
// target of an alias file instead of the alias file. Unless asFile or the
// AddClippingsAsDocuments preference, a clipping or location file is
// described by what it holds (a clipping or URL item named after the file);
// a damaged one stays a document. Null when the item's catalogue information
// cannot be read: an empty description would replace a real item with
// nothing.
CFMutableDictionaryRef CopyItemDescriptionForFile(const FSRef* item, Boolean noAlias,
                                                  Boolean noIcon, Boolean noName, Boolean noLabel,
                                                  Boolean asFile, Boolean iconAsFamily,
                                                  Boolean resolveAliasFile);
// The description of what an alias record points to; when it does not
// resolve, what the record itself knows (name without extension, type,
// creator, the alias). Null for a null alias or an unreadable record.
CFMutableDictionaryRef CopyItemDescriptionForAlias(AliasHandle alias, Boolean noAlias,
                                                   Boolean noIcon, Boolean noName, Boolean noLabel,
                                                   Boolean asFile, Boolean iconAsFamily);
// Pasteboard data (an array of flavour lists; only the first list is
// examined): a file, a URL or a clipping item, by the precedence of noFile
// and preferURL. legacyItem marks lists from the earlier product's drawers,
// whose name and alias travel in flavours of their own.
CFMutableDictionaryRef CopyItemDescriptionFromFlavors(CFArrayRef flavorLists, Boolean noFile,
                                                      Boolean preferURL, Boolean legacyItem);
// The clipboard's contents (file-reference flavours left out) described by
// CopyItemDescriptionFromFlavors; null when it holds nothing readable.
CFMutableDictionaryRef CopyClipboardItemDescription(Boolean noFile, Boolean preferURL);
// What a drag carries, described the same way; a clipping name the drag
// carries names the item.
CFMutableDictionaryRef CopyDragItemDescription(const PXDropData* drag, Boolean noFile,
                                               Boolean preferURL);
// What a clipping or location file holds (CopyItemDescriptionFromFlavors),
// named after the file without its extension. Null when the file holds no
// readable flavour.
CFMutableDictionaryRef CopyItemDescriptionFromClippingFile(const FSRef* file, Boolean noFile,
                                                           Boolean preferURL);
// A URL item: type 'Durl', creator 'Dock', named after the URL's host.
CFMutableDictionaryRef CopyURLItemDescription(CFStringRef url);
// The URL text of the flavours, trimmed, when they hold one; null otherwise.
CFStringRef CopyURLStringFromFlavors(CFArrayRef flavorLists);
// The user's home folder and Desktop folder, and a mounted volume's root.
CFMutableDictionaryRef CopyHomeItemDescription();
CFMutableDictionaryRef CopyDesktopItemDescription();
CFMutableDictionaryRef CopyVolumeItemDescription(FSVolumeRefNum volume);
// The network folder (null where the system has no network domain).
CFMutableDictionaryRef CopyNetworkItemDescription();
// The Trash, with the desktop's Trash name and the icon of its state.
CFMutableDictionaryRef CopyTrashItemDescription();
// A running application: its bundle or application file, marked as the
// running process; named by the process unless long names are on. Null when
// the process's application cannot be located.
CFMutableDictionaryRef CopyProcessItemDescription(const ProcessSerialNumber* process);
// A window of another application: its title as the name (a stand-in text
// when it has none), the icon of the owner's application, the owner's
// process. The element itself is no dictionary value: the window dock puts
// it in the slot.
CFMutableDictionaryRef CopyWindowItemDescription(AXUIElementRef window,
                                                 const ProcessSerialNumber* owner);
// Whether the item made of the description has no name of its own yet (none,
// an empty one or the name of an unnamed clipping): its options window then
// opens for the user to give it one.
Boolean ItemDescriptionWantsName(CFDictionaryRef item);
// A new, empty, editable text clipping.
CFMutableDictionaryRef CopyEmptyClippingDescription();

// The file reference {"URL", "Alias"} of a description (each only when
// present with the right type); null when neither.
CFMutableDictionaryRef CopyFileRefDictFromDescription(CFDictionaryRef description);
// The file reference of a filled slot: its alias bytes and its URL string;
// null for a null dock, a bad position, an empty slot or neither value.
CFMutableDictionaryRef CopySlotFileRefDict(DockHandle dock, SlotPosition position, SInt16 layer);

// The internet-location type of a URL by the class of its scheme: 'ilht' web,
// 'ilft' file transfer and gopher, 'ilma' mail, 'ilnw' news, 'ilaf' file
// server, 'ilfi' local file, 'ilge' any other. It names the icon of a URL
// item and the type of a saved location file.
OSType GetInternetLocationType(CFStringRef url);
// The POSIX path of the folder that holds the file, without a trailing "/";
// null for the root folder or an unreadable reference.
CFStringRef CopyParentFolderPath(const FSRef* file);
