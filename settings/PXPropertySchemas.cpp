#include "settings/PXPropertySchemas.h"

#include "platform/memory/Memory.h"

#include <algorithm>
#include <vector>

// The generated rows are included once per schema, with only that schema's
// row macro switched on.
#define PX_APPLICATION_ROW(code, type, ro)
#define PX_DOCK_ROW(code, type, ro)
#define PX_LAYER_ROW(code, type, ro)
#define PX_ITEM_ROW(code, type, ro)
#define PX_SCHEMA_ROW(code, type, ro) {FourCC(code), FourCC(type), Boolean(ro)},

const PXSchemaRow kPXApplicationSchema[] = {
#undef PX_APPLICATION_ROW
#define PX_APPLICATION_ROW PX_SCHEMA_ROW
#include "settings/PXPropertySchemas.inc"
#undef PX_APPLICATION_ROW
#define PX_APPLICATION_ROW(code, type, ro)
};

const PXSchemaRow kPXDockSchema[] = {
#undef PX_DOCK_ROW
#define PX_DOCK_ROW PX_SCHEMA_ROW
#include "settings/PXPropertySchemas.inc"
#undef PX_DOCK_ROW
#define PX_DOCK_ROW(code, type, ro)
};

const PXSchemaRow kPXLayerSchema[] = {
#undef PX_LAYER_ROW
#define PX_LAYER_ROW PX_SCHEMA_ROW
#include "settings/PXPropertySchemas.inc"
#undef PX_LAYER_ROW
#define PX_LAYER_ROW(code, type, ro)
};

const PXSchemaRow kPXItemSchema[] = {
#undef PX_ITEM_ROW
#define PX_ITEM_ROW PX_SCHEMA_ROW
#include "settings/PXPropertySchemas.inc"
#undef PX_ITEM_ROW
#define PX_ITEM_ROW(code, type, ro)
};

const size_t kPXApplicationSchemaCount = sizeof kPXApplicationSchema / sizeof(PXSchemaRow);
const size_t kPXDockSchemaCount = sizeof kPXDockSchema / sizeof(PXSchemaRow);
const size_t kPXLayerSchemaCount = sizeof kPXLayerSchema / sizeof(PXSchemaRow);
const size_t kPXItemSchemaCount = sizeof kPXItemSchema / sizeof(PXSchemaRow);

namespace {

// The schema's rows sorted by code (stably: the first row of a code
// decides), made on first use: item properties are looked up for every entry
// of every slot while docks open.
class SchemaIndex {
public:
    SchemaIndex(const PXSchemaRow* rows, size_t count) : rows_(rows, rows + count) {
        std::stable_sort(
            rows_.begin(), rows_.end(),
            [](const PXSchemaRow& a, const PXSchemaRow& b) { return a.code < b.code; });
    }
    OSType TypeOf(OSType code) const {
        auto at = std::lower_bound(rows_.begin(), rows_.end(), code,
                                   [](const PXSchemaRow& row, OSType c) { return row.code < c; });
        return at != rows_.end() && at->code == code ? at->type : kPXTypeNull;
    }

private:
    std::vector<PXSchemaRow> rows_;
};

PXPropertyFlag* NewFlags(const PXSchemaRow* rows, size_t count) {
    Ptr block = NewPtr(Size((count + 1) * sizeof(PXPropertyFlag)));
    if (!block)
        return nullptr;
    PXPropertyFlag* flags = reinterpret_cast<PXPropertyFlag*>(block);
    for (size_t i = 0; i < count; ++i)
        flags[i] = PXPropertyFlag{rows[i].code, rows[i].readOnly ? 0u : 1u};
    flags[count] = PXPropertyFlag{0xFFFFFFFFu, 0xFFFFFFFFu};
    return flags;
}

} // namespace

OSType ApplicationPropertyType(OSType code) {
    static const SchemaIndex index(kPXApplicationSchema, kPXApplicationSchemaCount);
    return index.TypeOf(code);
}
OSType DockPropertyType(OSType code) {
    static const SchemaIndex index(kPXDockSchema, kPXDockSchemaCount);
    return index.TypeOf(code);
}
OSType LayerPropertyType(OSType code) {
    static const SchemaIndex index(kPXLayerSchema, kPXLayerSchemaCount);
    return index.TypeOf(code);
}
OSType ItemPropertyType(OSType code) {
    static const SchemaIndex index(kPXItemSchema, kPXItemSchemaCount);
    return index.TypeOf(code);
}

PXPropertyFlag* NewApplicationPropertyFlags() {
    return NewFlags(kPXApplicationSchema, kPXApplicationSchemaCount);
}
PXPropertyFlag* NewDockPropertyFlags() {
    return NewFlags(kPXDockSchema, kPXDockSchemaCount);
}
PXPropertyFlag* NewLayerPropertyFlags() {
    return NewFlags(kPXLayerSchema, kPXLayerSchemaCount);
}
PXPropertyFlag* NewItemPropertyFlags() {
    return NewFlags(kPXItemSchema, kPXItemSchemaCount);
}
