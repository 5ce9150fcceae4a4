// The environment every test binary runs in, carried by the binary so that CTest, a debugger
// and a plain shell all run a test the same way.
#include <cstdlib>
#include <string>

extern "C" {

const char* __asan_default_options()
{
    return "detect_leaks=1:abort_on_error=0:detect_odr_violation=0";
}

const char* __ubsan_default_options()
{
    return "print_stacktrace=1:halt_on_error=1";
}

const char* __lsan_default_options()
{
    return "suppressions=" ZOETRA_LSAN_SUPPRESSIONS ":print_suppressions=0";
}

} // extern "C"

namespace {

// NAME=value entries separated by '|'; set before main, where the toolkit reads them.
struct TestEnvironment {
    TestEnvironment()
    {
        const std::string all = ZOETRA_TEST_ENV;
        size_t start = 0;
        while (start < all.size()) {
            size_t end = all.find('|', start);
            if (end == std::string::npos)
                end = all.size();
            const std::string entry = all.substr(start, end - start);
            const size_t eq = entry.find('=');
            if (eq != std::string::npos && eq > 0)
                setenv(entry.substr(0, eq).c_str(), entry.substr(eq + 1).c_str(), 1);
            start = end + 1;
        }
    }
} environment;

} // namespace
