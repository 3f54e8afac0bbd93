// SPDX-License-Identifier: GPL-3.0-or-later
// A small stand-in for libFuzzer: runs the target on files given on the command line, then on a
// seeded stream of random inputs built from random bytes and the target's dictionary, with
// mutations of earlier inputs. Any crash or hang fails the CTest run.
//
//   fuzz_xxx [--runs N] [--seed S] [FILE...]
#include "fuzz_main.h"

#include <QFile>
#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    long runs = 2000;
    unsigned seed = 1;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--runs") && i + 1 < argc)
            runs = std::atol(argv[++i]);
        else if (!std::strcmp(argv[i], "--seed") && i + 1 < argc)
            seed = unsigned(std::strtoul(argv[++i], nullptr, 10));
        else
            files.emplace_back(argv[i]);
    }
    int qtArgc = 1;
    QGuiApplication app(qtArgc, argv);  // painting and fonts need it; no window is opened
    for (const std::string& path : files) {
        QFile file(QString::fromStdString(path));
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s\n", path.c_str());
            return 2;
        }
        const QByteArray bytes = file.readAll();
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
    }

    std::mt19937 rng(seed);
    const auto& dictionary = fuzzDictionary();
    std::vector<std::string> pool(dictionary.begin(), dictionary.end());
    auto pick = [&](size_t n) { return n == 0 ? size_t(0) : size_t(rng() % n); };
    for (long run = 0; run < runs; ++run) {
        std::string input;
        switch (rng() % 4) {
        case 0:  // random bytes
            for (size_t n = pick(600); n > 0; --n) input.push_back(char(rng()));
            break;
        case 1:  // dictionary pieces
            for (size_t n = 1 + pick(40); n > 0; --n) input += dictionary.empty() ? std::string(1, char(rng())) : dictionary[pick(dictionary.size())];
            break;
        default: {  // a mutated earlier input
            input = pool.empty() ? std::string() : pool[pick(pool.size())];
            for (size_t n = 1 + pick(8); n > 0; --n) {
                const size_t at = pick(input.size() + 1);
                switch (rng() % 4) {
                case 0: input.insert(at, 1, char(rng())); break;
                case 1: if (at < input.size()) input.erase(at, 1 + pick(8)); break;
                case 2: if (at < input.size()) input[at] = char(rng()); break;
                default: if (!dictionary.empty()) input.insert(at, dictionary[pick(dictionary.size())]);
                }
            }
        }
        }
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(input.data()), input.size());
        if (pool.size() < 256) pool.push_back(input);
        else pool[pick(pool.size())] = input;
    }
    std::printf("%ld inputs, no failure\n", runs + long(files.size()));
    return 0;
}
