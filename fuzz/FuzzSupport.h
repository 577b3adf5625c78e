#pragma once
#include "platform/AppError.h"
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

// The fuzzer's bytes as a QByteArray (no copy).
inline QByteArray fuzzBytes(const uint8_t *data, size_t size)
{
    return QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
}

// A scratch folder in memory when the system has one: the readers under test flush
// what they write to the disk, which would otherwise bound the fuzzer's speed.
inline QString scratchTemplate()
{
    const QFileInfo shm(QStringLiteral("/dev/shm"));
    const QString base = shm.isDir() && shm.isWritable() ? shm.filePath() : QDir::tempPath();
    return base + QStringLiteral("/domlar-fuzz-XXXXXX");
}

// Writes the fuzzer's bytes into a file of that name in the folder; returns its path.
inline QString writtenFile(const QTemporaryDir &folder, const QString &name, const QByteArray &bytes)
{
    const QString path = folder.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) std::abort();
    return path;
}

// Runs `read`; a refusal with AppError is a sound answer to a bad file, anything else
// escapes and the fuzzer reports it.
template <typename F>
bool refusedOrRead(F &&read)
{
    try {
        read();
        return true;
    } catch (const AppError &) {
        return false;
    }
}

// A property the target checks: broken, it stops the fuzzer with the input that broke it.
inline void require(bool holds)
{
    if (!holds) std::abort();
}
