// The anchor of the start-up and memory figures: a program that links the libraries the game
// links (SDL2 with its image, font and sound parts, libcurl, SQLite, OpenSSL, cpp-httplib) and
// touches each once, so the dynamic loader does the same work, and then exits, saying its peak
// memory.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>
#include <curl/curl.h>
#include <httplib.h>
#include <openssl/evp.h>
#include <sqlite3.h>

#include <cstdio>

#include "engine/platform/process_memory.h"

int main() {
    SDL_version sdl{};
    SDL_GetVersion(&sdl);
    const bool loaded = sdl.major == 2 && IMG_Linked_Version() != nullptr &&
                        TTF_Linked_Version() != nullptr && Mix_Linked_Version() != nullptr &&
                        curl_version() != nullptr && sqlite3_libversion() != nullptr &&
                        EVP_aes_128_ecb() != nullptr;
    httplib::Server unused;
    std::printf("%s\n", loaded ? "loaded" : "missing");
    // Its own peak, as the game reports its own (a parent's reading of a child would count
    // the parent's pages the child held before exec).
    if (const auto peak = engine::PeakResidentBytes()) {
        std::printf("peak memory %llu KiB\n", static_cast<unsigned long long>(*peak / 1024));
    }
    return loaded ? 0 : 1;
}
