// "Velquist Error" notices: a library never blocks a thread on a dialog, so they go to standard
// error and to syslog.
#pragma once

namespace velquist {

void ReportError(const char* text);

}  // namespace velquist
