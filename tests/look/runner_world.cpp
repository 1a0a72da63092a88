/*
 * Each object owns a fresh temporary folder: tests put input files there, run a program from it
 * through the shell, and get its two output streams back as strings read from files in that
 * folder.
 */
#include "tests/look/runner_world.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>

ScratchRun::ScratchRun() {
    // mkdtemp replaces the X's in place, so this must be a writable array, copied only after the
    // call.
    char pattern[] = "/tmp/zimble-look-run-XXXXXX";
    EXPECT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
}

ScratchRun::~ScratchRun() { std::filesystem::remove_all(dir_); }

void ScratchRun::write(const std::string& name, const std::string& text) const {
    std::ofstream(path(name)) << text;
}

std::string ScratchRun::read(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

int ScratchRun::run(const std::string& binary, const std::string& args) {
    // The cd comes first, so a relative binary path is looked up in the scratch folder; args is
    // unquoted so that the shell splits it into words.
    const std::string cmd = "cd '" + dir_ + "' && '" + binary + "' " + args + " > '" +
                            path("stdout.txt") + "' 2> '" + path("stderr.txt") + "'";
    const int status = std::system(cmd.c_str());
    out_ = read(path("stdout.txt"));
    err_ = read(path("stderr.txt"));
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
