#pragma once

#include <string>

// Runs of the built `zimble` binary in a scratch folder, for the terminal and README checks.
class ScratchRun {
  public:
    ScratchRun();
    ~ScratchRun();
    ScratchRun(const ScratchRun&) = delete;
    ScratchRun& operator=(const ScratchRun&) = delete;

    std::string path(const std::string& name) const { return dir_ + "/" + name; }
    void write(const std::string& name, const std::string& text) const;
    static std::string read(const std::string& path);

    // Runs `binary args` with the scratch folder as the working directory; standard output and
    // standard error go to out() and err(). Returns the exit status (-1 if it did not exit).
    int run(const std::string& binary, const std::string& args);
    const std::string& out() const { return out_; }
    const std::string& err() const { return err_; }

  private:
    std::string dir_, out_, err_;
};
