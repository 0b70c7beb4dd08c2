// A small library for the module loader's tests. Its constructor runs when
// the library is loaded; YZ_TEST_MODULE_VALUE tells the two builds apart.

static int g_constructed = 0;

__attribute__((constructor)) static void Construct() { g_constructed = 1; }

extern "C" __attribute__((visibility("default"))) int TestModuleValue() { return YZ_TEST_MODULE_VALUE; }

extern "C" __attribute__((visibility("default"))) int TestModuleConstructed() { return g_constructed; }
