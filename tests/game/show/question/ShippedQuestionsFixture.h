#pragma once
// The game's own question file, assets/questions.xml, loaded once for a
// suite through the database as the show reads it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/base/MTRandom.h"
#include "game/show/question/QuestionDB.h"

class ShippedQuestionsFixture : public ::testing::Test {
protected:
    static std::string File() { return std::string(QUILLORY_SOURCE_DIR) + "/assets/questions.xml"; }
    static void SetUpTestSuite()
    {
        sRandom = new MTRandom();
        sDb = new KQuestion::QuestionDB(*sRandom);
        sDb->Load(TString(("::" + File()).c_str()));
    }
    static void TearDownTestSuite()
    {
        delete sDb;
        delete sRandom;
        sDb = nullptr;
        sRandom = nullptr;
    }
    // Every record, in file order.
    static std::vector<KQuestion::QBase*> All()
    {
        std::vector<KQuestion::QBase*> all;
        for (int32_t n = 0; n < sDb->GetCount(); ++n)
            all.push_back(sDb->GetQuestion(n));
        return all;
    }

    static inline MTRandom* sRandom = nullptr;
    static inline KQuestion::QuestionDB* sDb = nullptr;
};
