#pragma once

#include "support/scripted_user_interface.h"
#include "support/test_environment.h"
#include "workspace/tavka_workspace.h"

#include "domain/files/program_paths.h"

#include <QDir>

#include <gtest/gtest.h>

#include <memory>

// A workspace as the program starts it (settings read), in a program
// folder and a per-user folder of its own, answering through a scripted
// person.
class TWorkspaceTest : public testing::Test
{
protected:
    void SetUp() override
    {
        Folder = TTestEnvironment::TempFolder();
        TProgramPaths::SetExePath(Folder + QStringLiteral("/program"));
        TProgramPaths::SetAppDataPath(Folder + QStringLiteral("/appdata"));
        QDir().mkpath(Folder + QStringLiteral("/program"));
        Workspace = std::make_unique<TTavkaWorkspace>(UI);
        Workspace->LoadParamTavka();
    }

    QString Path(const QString& name) const { return Folder + u'/' + name; }

    QString Folder;
    TScriptedUserInterface UI;
    std::unique_ptr<TTavkaWorkspace> Workspace;
};
