#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

// The request's headers as an ordered list of "name=value" lines. A name is everything before
// the first "=" of a line, so values may hold "=" themselves; names match without regard to case.
class TWebSocketHeaders {
public:
    void Add(QByteArrayView name, QByteArrayView value);
    // The value of the first line with that name; empty when there is none.
    QByteArray Value(QByteArrayView name) const;
    bool Contains(QByteArrayView name) const;
    // A copy sorted by name without regard to case; a line identical to an earlier one, without
    // regard to case, is dropped.
    TWebSocketHeaders Sorted() const;
    const QList<QByteArray>& Lines() const { return Linhas; }
    // One "name=value" line per entry, each ended by CR LF (the connect log).
    QString Text() const;

private:
    const QByteArray* Find(QByteArrayView name) const;
    QList<QByteArray> Linhas;
};
