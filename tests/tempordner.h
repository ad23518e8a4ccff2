// A folder of a test's own in the temporary directory, gone with everything in it when the object
// goes: after a check that failed and returned early too.
#pragma once

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

class TTempOrdner {
public:
    // temp/gleisort-<Art>-XXXXXX, made by mkdtemp: a name of its own in every process and for
    // every case, readable by its owner alone until the test says otherwise.
    explicit TTempOrdner(const std::string& Art) {
        std::string Muster =
            (std::filesystem::temp_directory_path() / ("gleisort-" + Art + "-XXXXXX")).string();
        if (::mkdtemp(Muster.data()) == nullptr) {
            throw std::system_error(errno, std::generic_category(), "mkdtemp " + Muster);
        }
        Ordner = Muster;
    }
    ~TTempOrdner() {
        // A test may have taken its rights away, from the folder or from one inside it.
        Freigeben(Ordner);
        std::error_code Fehler;
        std::filesystem::remove_all(Ordner, Fehler);
    }
    TTempOrdner(const TTempOrdner&) = delete;
    TTempOrdner& operator=(const TTempOrdner&) = delete;

    const std::filesystem::path& Pfad() const { return Ordner; }

private:
    static void Freigeben(const std::filesystem::path& Pfad) {
        namespace fs = std::filesystem;
        std::error_code Fehler;
        fs::permissions(Pfad, fs::perms::owner_all, fs::perm_options::add, Fehler);
        for (fs::directory_iterator i(Pfad, Fehler), Ende; !Fehler && i != Ende;
             i.increment(Fehler)) {
            std::error_code Art;
            if (!i->is_symlink(Art) && i->is_directory(Art)) {
                Freigeben(i->path());
            }
        }
    }

    std::filesystem::path Ordner;
};
