#pragma once
#include "platform/TString.h"

// Typed answers, judged against one reference (the right answer or one of
// its alternates) at a time.
//
// A reference that is not a whole number takes a slip: typed is accepted
// when the case-insensitive optimal-string-alignment distance (insertions,
// deletions, substitutions and transpositions of adjacent characters, each
// costing 1) is at most a third of the shorter text's length, rounded
// down. Bytes are characters; blanks, punctuation and digits count like
// letters.
//
// A reference that is a whole number, in digits or words (NumberWords.h),
// is judged by value only: typed is accepted when it reads as that number
// ("twenty-six", "26" and "twentysix" for "26"), never because it looks
// like it ("1942" is not "1492"). Digits take no slip. A word of a typed
// number may carry a slip within that word's own allowance (the rule
// above, word against number word): it stands for the one number word
// nearest to it, so "fourty-four" reads as 44 and "eigth" as 8; a word
// with no number word within its allowance, or with two equally near
// ("sixt": six or sixty), makes the text no number, and so wrong.

// The distance between the lower-cased texts.
float AnswerDistance(TString a, TString b);
// Whether typed answers for reference, by the rules above.
bool AnswerMatches(TString typed, TString reference);
