// The standard word table of the expression language: operators with their
// precedences, functions and constants.
#pragma once

class TExpressList;

// Adds every standard word to AList (which owns them).
void RegisterStandardWords(TExpressList& AList);
