#include "server/http_routes.h"

#include "server/avatar_png.h"
#include "wire/request_id.h"

namespace server {

namespace {

// Bodies of real calls are a few hundred bytes; this only stops a flood.
constexpr std::size_t kMaxBody = 64 * 1024;

}  // namespace

void InstallRoutes(httplib::Server& http, GameServer& game) {
    http.set_payload_max_length(kMaxBody);
    http.Post("/", [&game](const httplib::Request& request, httplib::Response& response) {
        // cpp-httplib drops headers with empty values, so a missing token is the empty one.
        const std::string id = request.get_header_value("url");
        const std::string token = request.get_header_value("token");
        const std::string requestId = request.get_header_value(wire::kRequestIdHeader);
        response.set_content(game.HandlePost(id, token, requestId, request.body), "text/plain");
    });
    http.Get("/adcallback", [&game](const httplib::Request& request, httplib::Response& response) {
        const bool recorded = game.HandleAdCompletion(request.get_param_value("trans_id"),
                                                      request.get_param_value("extra"));
        response.status = recorded ? 200 : 400;
        response.set_content(recorded ? "ok" : "missing trans_id", "text/plain");
    });
    http.Get(R"(/avatar/([0-9A-Za-z_-]{1,64}))",
             [](const httplib::Request& request, httplib::Response& response) {
                 const std::string png = AvatarPng(request.matches[1].str());
                 if (png.empty()) {
                     response.status = 503;
                     return;
                 }
                 response.set_content(png, "image/png");
             });
}

void SetKeepAliveLimits(httplib::Server& http) {
    http.set_keep_alive_timeout(kKeepAliveSeconds);
    http.set_keep_alive_max_count(kKeepAliveRequests);
}

void ReusePortOfLastRun(httplib::Server& http) {
    // The library's default (SO_REUSEPORT) refuses a port whose old connections are not yet
    // closed; SO_REUSEADDR takes it over them, and still not from a socket that listens.
    http.set_socket_options([](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    });
}

}  // namespace server
