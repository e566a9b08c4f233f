// A scratch folder with an archiver set up as the updater window stores it.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "scratch_dir.h"
#include "zip/stored_properties.h"
#include "zip/zip_archiver.h"
#include "zip_fixture.h"

class ZipTest : public ::testing::Test {
protected:
    ZipTest() { SetWindowStoredProperties(archiver); }

    std::string path(const std::string& name) const { return scratch.path(name); }

    // Open, extract "*.*" and close, as the update run does.
    void extractAll(const std::string& archive, const std::string& destination)
    {
        RunCommand("mkdir -p '" + destination + "'");
        archiver.FileName = archive;
        archiver.BaseDir = destination;
        archiver.OpenArchive();
        archiver.ExtractFiles("*.*");
        archiver.CloseArchive();
    }

    // The tree unzip extracts from the same archive.
    std::map<std::string, std::string> unzipTree(const std::string& archive)
    {
        const std::string dir = path("unzip-" + std::to_string(++unzipRuns_));
        RunCommand("mkdir -p '" + dir + "' && unzip -o -q '" + archive + "' -d '" + dir + "'");
        return ReadTree(dir);
    }

    ScratchDir scratch;
    TZipArchiver archiver;

private:
    int unzipRuns_ = 0;
};
