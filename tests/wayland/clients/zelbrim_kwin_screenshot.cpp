// The screen on KWin, which offers no wlr-screencopy for grim: KWin's own screenshot service on
// the session bus (which kwin-headless opens to tests), written to standard output as a binary
// PPM in the output's pixels, as `grim -t ppm -` writes it.
#include <systemd/sd-bus.h>

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Shot {
    uint32_t width = 0, height = 0, stride = 0, format = 0;
};

// The results' dictionary: the image's size and its QImage format.
int ReadResults(sd_bus_message* reply, Shot* shot) {
    int r = sd_bus_message_enter_container(reply, 'a', "{sv}");
    if (r < 0)
        return r;
    while ((r = sd_bus_message_enter_container(reply, 'e', "sv")) > 0) {
        const char* key = nullptr;
        if ((r = sd_bus_message_read(reply, "s", &key)) < 0)
            return r;
        uint32_t* field = !std::strcmp(key, "width")    ? &shot->width
                          : !std::strcmp(key, "height") ? &shot->height
                          : !std::strcmp(key, "stride") ? &shot->stride
                          : !std::strcmp(key, "format") ? &shot->format
                                                        : nullptr;
        if (field)
            r = sd_bus_message_read(reply, "v", "u", field);
        else
            r = sd_bus_message_skip(reply, "v");
        if (r < 0 || (r = sd_bus_message_exit_container(reply)) < 0)
            return r;
    }
    if (r < 0)
        return r;
    return sd_bus_message_exit_container(reply);
}

int Fail(const char* what, int r) {
    std::fprintf(stderr, "zelbrim_kwin_screenshot: %s: %s\n", what, std::strerror(-r));
    return 1;
}

} // namespace

int main() {
    sd_bus* bus = nullptr;
    int r = sd_bus_open_user(&bus);
    if (r < 0)
        return Fail("no session bus", r);
    int pipefd[2];
    if (pipe(pipefd) != 0)
        return Fail("pipe", -errno);
    // KWin writes the pixels while the call is still open, more than a pipe holds.
    std::vector<unsigned char> data;
    std::thread reader([&] {
        unsigned char buf[65536];
        ssize_t n;
        while ((n = read(pipefd[0], buf, sizeof buf)) > 0)
            data.insert(data.end(), buf, buf + n);
    });

    sd_bus_message* call = nullptr;
    sd_bus_message* reply = nullptr;
    sd_bus_error error = SD_BUS_ERROR_NULL;
    r = sd_bus_message_new_method_call(bus, &call, "org.kde.KWin", "/org/kde/KWin/ScreenShot2",
                                       "org.kde.KWin.ScreenShot2", "CaptureActiveScreen");
    // The output's own pixels, without the pointer (grim shows sway's; KWin would draw its own).
    if (r >= 0)
        r = sd_bus_message_append(call, "a{sv}h", 2, "native-resolution", "b", 1, "include-cursor",
                                  "b", 0, pipefd[1]);
    if (r >= 0)
        r = sd_bus_call(bus, call, 20 * 1000 * 1000, &error, &reply);
    // The call holds a copy of the write end: KWin's close then ends the reader.
    sd_bus_message_unref(call);
    close(pipefd[1]);
    Shot shot;
    int parsed = r >= 0 ? ReadResults(reply, &shot) : r;
    std::string why = r >= 0 ? "" : error.message ? error.message : std::strerror(-r);
    // On a refusal KWin never opened the pipe: the reader ends with the write end's close.
    reader.join();
    close(pipefd[0]);
    sd_bus_error_free(&error);
    sd_bus_message_unref(reply);
    sd_bus_unref(bus);
    if (!why.empty()) {
        std::fprintf(stderr, "zelbrim_kwin_screenshot: %s\n", why.c_str());
        return 1;
    }
    if (parsed < 0)
        return Fail("results", parsed);

    // QImage formats: 4 to 6 are 0xAARRGGBB words, 16 to 18 R, G, B, A bytes.
    bool words = shot.format >= 4 && shot.format <= 6;
    bool bytes = shot.format >= 16 && shot.format <= 18;
    if ((!words && !bytes) || shot.width == 0 || shot.stride < shot.width * 4 ||
        data.size() < size_t(shot.stride) * shot.height) {
        std::fprintf(stderr,
                     "zelbrim_kwin_screenshot: %ux%u stride %u format %u, %zu bytes: not an "
                     "image this reads\n",
                     shot.width, shot.height, shot.stride, shot.format, data.size());
        return 1;
    }
    std::printf("P6 %u %u 255\n", shot.width, shot.height);
    std::vector<unsigned char> row(size_t(shot.width) * 3);
    for (uint32_t y = 0; y < shot.height; ++y) {
        const unsigned char* p = data.data() + size_t(y) * shot.stride;
        for (uint32_t x = 0; x < shot.width; ++x, p += 4) {
            unsigned char* o = &row[size_t(x) * 3];
            if (words) { // little-endian words: B, G, R, A in memory
                o[0] = p[2];
                o[1] = p[1];
                o[2] = p[0];
            } else {
                o[0] = p[0];
                o[1] = p[1];
                o[2] = p[2];
            }
        }
        std::fwrite(row.data(), 1, row.size(), stdout);
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
