#include "platform/unicode/ICULibrary.h"

#include "platform/services/Services.h"

#define PX_ICU_QUOTE(text) #text
#define PX_ICU_EXPANDED(text) PX_ICU_QUOTE(text)

const PXICUFunctions* PXICU() {
    static const PXICUFunctions* loaded = []() -> const PXICUFunctions* {
        // The collation and formatting library brings the common library
        // and the data with it; a handle of it finds the entry points of all.
        void* lib = PXLoadLibrary("libicui18n.so." PX_ICU_EXPANDED(U_ICU_VERSION_MAJOR_NUM),
                                  "Texts cannot be sorted, converted or formatted by the locale");
        static PXICUFunctions icu;
#define PX_ICU_BIND(name) &&PXBindSymbol(lib, PX_ICU_EXPANDED(name), icu.name)
        const bool bound = lib PX_ICU_ENTRY_POINTS(PX_ICU_BIND);
#undef PX_ICU_BIND
        return bound ? &icu : nullptr;
    }();
    return loaded;
}
