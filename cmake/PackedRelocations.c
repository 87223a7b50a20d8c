/* Linked into the program when its relative relocations are packed (DT_RELR).
 * The C library loads such a program only when it asks for the library's
 * GLIBC_ABI_DT_RELR version; newer linkers add that request themselves, older
 * ones (lld 14) do not, so the program asks for it by referring to the
 * version's own symbol. */
__asm__(".symver px_relr_version, GLIBC_ABI_DT_RELR@GLIBC_ABI_DT_RELR");
extern char px_relr_version;
__attribute__((used, retain)) static const void* const kPackedRelocationsNeed = &px_relr_version;
