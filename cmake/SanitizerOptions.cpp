// Every module and program routes its own new and delete through MEM, while the
// C++ library keeps its own; all of them are malloc blocks, so a block may be
// made by one side and given back by the other. Tell AddressSanitizer so.
extern "C" __attribute__((visibility("default"))) const char* __asan_default_options() {
  return "alloc_dealloc_mismatch=0:new_delete_type_mismatch=0";
}
