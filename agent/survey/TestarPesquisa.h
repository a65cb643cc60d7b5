#pragma once

#include <QString>

// The settings dialog's test of the survey terminal: activates the program's survey device and
// starts a survey with the information "0", telling the operator the outcome. dispositivo is the
// device label chosen in the dialog.
void TestarDispositivoPesquisa(const QString& dispositivo);
