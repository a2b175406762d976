/*
 * Serves fixed files for the update site. Each public function passes its bytes, a content type
 * and a compression choice to ServeFile, which registers one route answering every request at that
 * host and path.
 */
#include "marketsim/UpdateSite.h"

#include "marketsim/Server.h"

namespace marketsim {
namespace {

void ServeFile(Server& server, const std::string& host, const std::string& path, const std::string& bytes,
               const std::string& contentType, bool gzipWhenAccepted) {
    // The bytes and content type are captured by value, so the caller's strings may go away after
    // installation. Each answer is built from that copy, and manifests and catalogues may be
    // gzipped while archives may not.
    server.Route(host, path, [bytes, contentType, gzipWhenAccepted](const HttpRequest&) {
        HttpResponse response = HttpResponse::Text(bytes, contentType);
        response.gzipWhenAccepted = gzipWhenAccepted;
        return response;
    });
}

}  // namespace

void ServeManifest(Server& server, const std::string& text, const std::string& host) {
    ServeFile(server, host, kManifestPath, text, "text/xml; charset=GBK", true);
}

void ServeCatalogue(Server& server, const std::string& host, const std::string& path, const std::string& text) {
    ServeFile(server, host, path, text, "text/xml; charset=GB2312", true);
}

void ServeArchive(Server& server, const std::string& host, const std::string& path, const std::string& bytes) {
    ServeFile(server, host, path, bytes, "application/octet-stream", false);
}

}  // namespace marketsim
