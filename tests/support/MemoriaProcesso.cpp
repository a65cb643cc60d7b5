#include "MemoriaProcesso.h"

#include <QByteArray>
#include <QFile>
#include <QString>

long long MemoriaResidenteKib(qint64 pid) {
    QFile status(pid == 0 ? QStringLiteral("/proc/self/status")
                          : QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& linha : status.readAll().split('\n')) {
        if (linha.startsWith("VmRSS:")) {
            return linha.mid(6).trimmed().split(' ').first().toLongLong();
        }
    }
    return -1;
}
