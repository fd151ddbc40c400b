#pragma once

#include <QString>

#include <optional>

namespace larksrv {

class LarkServer;

// The files the client keeps on the server (goods pictures, attachments):
// the database service's FileGet and FilePut. Each account set has its own
// folder, "Files/<account set>" in the data folder; a file name arrives
// scrambled with the shared key and is used only when it stays inside that
// folder (no "..", no absolute path, no drive).
void registerFileStore(LarkServer &server, const QString &scrambleKey);

// The file of a client's relative name inside Root, or nothing when the
// name would leave it.
std::optional<QString> storedFilePath(const QString &root, const QString &relativeName);

} // namespace larksrv
