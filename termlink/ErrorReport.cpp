#include "ErrorReport.h"

#include <syslog.h>

#include <cstdio>

namespace velquist {

void ReportError(const char* text) {
    std::fprintf(stderr, "Velquist Error: %s\n", text);
    syslog(LOG_ERR, "Velquist Error: %s", text);
}

}  // namespace velquist
