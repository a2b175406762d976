// The vendor's update server as the program meets it: the update manifest on the update host,
// template catalogues at any address, and template archives. Each is a file served at a host and
// path (whatever the query); serving another file at the same place replaces it. Misbehaviour
// (an error status, silence, an answer cut off) comes from the server's faults on that host and
// path, so the same file can be made to fail and to succeed.
#pragma once
#include <string>

namespace marketsim {

class Server;

inline constexpr char kUpdateHost[] = "update.ornavel.example";
inline constexpr char kManifestPath[] = "/zozirurur/version.xml";

// The manifest (text in the code page of the vendor's pages, GBK); gzipped when the client asks.
void ServeManifest(Server& server, const std::string& text, const std::string& host = kUpdateHost);
// A template catalogue (GB2312 text) at http://host/path.
void ServeCatalogue(Server& server, const std::string& host, const std::string& path, const std::string& text);
// An archive's bytes at http://host/path, never compressed on the way.
void ServeArchive(Server& server, const std::string& host, const std::string& path, const std::string& bytes);

}  // namespace marketsim
