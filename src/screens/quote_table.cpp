// The quotations for the farewell: 47 entries in order, each closed by kEnd. An entry keeps
// its number by its place, so the line counts per entry must stay as they are; every line is
// printable ASCII of 4 to 79 characters, and every entry but 34 ends with its attribution
// line " - ...". No other line begins with a blank.
#include <array>
#include <cstddef>
#include <span>
#include <string_view>

#include "screens/farewell_quote.h"

namespace chroma {

namespace {

// Marks the place where an entry stops. EntryStarts and CountEntries recognise it by empty(), not
// by comparing with kEnd, so a text line must hold at least one character: an empty line inside an
// entry would split it in two and shift the number of each entry after it.
constexpr std::string_view kEnd = "";

// The number comments are for readers; in the code an entry's number is the count of closing lines
// before it. Mind the commas: two string literals without one between them are joined by the
// compiler into a single line, and the checks below do not notice, since they look at closing
// lines only. The views point at string literals, which live as long as the program. A new entry
// also needs kQuoteCount raised in the header.
constexpr std::string_view QuoteTable[] = {
    // 0
    "To see a World in a Grain of Sand",
    "And a Heaven in a Wild Flower,",
    "Hold Infinity in the palm of your hand",
    "And Eternity in an hour.",
    " - William Blake, Auguries of Innocence",
    kEnd,

    // 1
    "Three strips of mirror, a pinch of glass,",
    "A tube of card to hold them fast;",
    "Lift it to the window, let the daylight pass,",
    "And every turn undoes the last.",
    "Red folds on blue and blue on green,",
    "A star is born where none has been,",
    "And gone before it can be seen.",
    " - Kaleidoscope maker's rhyme",
    kEnd,

    // 2
    "The eye is the first circle; the horizon which it forms is the second;",
    "and throughout nature this primary figure is repeated without end.",
    "It is the highest emblem in the cipher of the world.",
    " - Ralph Waldo Emerson, Circles",
    kEnd,

    // 3
    "Do I contradict myself?",
    "Very well then I contradict myself,",
    "(I am large, I contain multitudes.)",
    " - Walt Whitman, Song of Myself",
    kEnd,

    // 4
    "'Beauty is truth, truth beauty,' -- that is all",
    "Ye know on earth, and all ye need to know.",
    " - John Keats, Ode on a Grecian Urn",
    kEnd,

    // 5
    "And God said, Let there be light: and there was light.",
    " - Genesis 1:3, King James Version",
    kEnd,

    // 6
    "My heart leaps up when I behold",
    "A rainbow in the sky:",
    " - William Wordsworth",
    kEnd,

    // 7
    "Tyger Tyger, burning bright,",
    "In the forests of the night;",
    "What immortal hand or eye,",
    "Could frame thy fearful symmetry?",
    " - William Blake, The Tyger",
    kEnd,

    // 8
    "She walks in beauty, like the night",
    "Of cloudless climes and starry skies;",
    "And all that's best of dark and bright",
    "Meet in her aspect and her eyes;",
    " - Lord Byron, She Walks in Beauty",
    kEnd,

    // 9
    "But, soft! what light through yonder window breaks?",
    "It is the east, and Juliet is the sun.",
    " - William Shakespeare, Romeo and Juliet",
    kEnd,

    // 10
    "Who has seen the wind?",
    "Neither I nor you:",
    "But when the leaves hang trembling,",
    "The wind is passing through.",
    " - Christina Rossetti, Sing-Song",
    kEnd,

    // 11
    "What is pink? a rose is pink",
    "By the fountain's brink.",
    "What is red? a poppy's red",
    "In its barley bed.",
    " - Christina Rossetti, Sing-Song",
    kEnd,

    // 12
    "Nothing beside remains. Round the decay",
    "Of that colossal Wreck, boundless and bare",
    "The lone and level sands stretch far away.",
    " - Percy Bysshe Shelley, Ozymandias",
    kEnd,

    // 13
    "There are more things in heaven and earth, Horatio,",
    "Than are dreamt of in your philosophy.",
    " - William Shakespeare, Hamlet",
    kEnd,

    // 14
    "Love looks not with the eyes, but with the mind,",
    "And therefore is wing'd Cupid painted blind.",
    " - William Shakespeare, A Midsummer Night's Dream",
    kEnd,

    // 15
    "Madder for the red and woad for the blue,",
    "Weld for the yellow that the sun shines through;",
    "Dip it once for morning, dip it twice for noon,",
    "Dip it thrice for evening and hang it by the moon.",
    " - Dyer's rhyme",
    kEnd,

    // 16
    "There is no excellent beauty that hath not some strangeness in the proportion.",
    " - Francis Bacon, Of Beauty",
    kEnd,

    // 17
    "Hamlet: Do you see yonder cloud that's almost in shape of a camel?",
    "Polonius: By the mass, and 'tis like a camel, indeed.",
    "Hamlet: Methinks it is like a weasel.",
    "Polonius: It is backed like a weasel.",
    "Hamlet: Or like a whale?",
    "Polonius: Very like a whale.",
    " - William Shakespeare, Hamlet",
    kEnd,

    // 18
    "When the lamps are lit along the street",
    "Each window wears a colour of its own:",
    "The baker's gold, the draper's rose,",
    "The chemist's jars as green as stone.",
    "I light them one by one at dusk",
    "And douse them one by one at dawn,",
    "And keep the colours when they're gone.",
    " - Lamplighter's rhyme",
    kEnd,

    // 19
    "The thing that hath been, it is that which shall be;",
    "and that which is done is that which shall be done:",
    "and there is no new thing under the sun.",
    " - Ecclesiastes 1:9, King James Version",
    kEnd,

    // 20
    "If the doors of perception were cleansed every thing would appear to man",
    "as it is, infinite.",
    " - William Blake, The Marriage of Heaven and Hell",
    kEnd,

    // 21
    "If I have seen further it is by standing on the shoulders of Giants.",
    " - Isaac Newton, letter to Robert Hooke",
    kEnd,

    // 22
    "Beauty is in the eye of the beholder.",
    " - Proverb",
    kEnd,

    // 23
    "All that glisters is not gold;",
    " - William Shakespeare, The Merchant of Venice",
    kEnd,

    // 24
    "Turn the bright tube and let the pieces fall;",
    "The broken glass will make a star again.",
    "Three mirrors fold it, pane by shining pane,",
    "And six small worlds are folded from them all.",
    "A red, a blue, a green, and that is all,",
    "Yet never twice the same bright counterpane.",
    "Turn the bright tube and let the pieces fall;",
    "The broken glass will make a star again.",
    "The eye is greedy and the hand is thrall;",
    "Each turn is lost, yet none is turned in vain:",
    "What light has made, the dark cannot retain,",
    "And what is gone no mirror can recall.",
    "Turn the bright tube and let the pieces fall.",
    " - Kaleidoscope maker's rondel",
    kEnd,

    // 25
    "One generation passeth away, and another generation cometh:",
    "but the earth abideth for ever. The sun also ariseth, and the sun goeth down,",
    "and hasteth to his place where he arose.",
    "The wind goeth toward the south, and turneth about unto the north;",
    "it whirleth about continually, and the wind returneth again according to",
    "his circuits. All the rivers run into the sea; yet the sea is not full;",
    "unto the place from whence the rivers come, thither they return again.",
    " - Ecclesiastes 1:4-7, King James Version",
    kEnd,

    // 26
    "Full fathom five thy father lies;",
    "Of his bones are coral made;",
    "Those are pearls that were his eyes:",
    "Nothing of him that doth fade,",
    "But doth suffer a sea-change",
    "Into something rich and strange.",
    " - William Shakespeare, The Tempest",
    kEnd,

    // 27
    "I do set my bow in the cloud, and it shall be for a token of a covenant",
    "between me and the earth.",
    " - Genesis 9:13, King James Version",
    kEnd,

    // 28
    "I become a transparent eye-ball; I am nothing; I see all;",
    " - Ralph Waldo Emerson, Nature",
    kEnd,

    // 29
    "A thing of beauty is a joy for ever:",
    "Its loveliness increases; it will never",
    "Pass into nothingness;",
    " - John Keats, Endymion",
    kEnd,

    // 30
    "For now we see through a glass, darkly; but then face to face:",
    "now I know in part; but then shall I know even as also I am known.",
    " - 1 Corinthians 13:12, King James Version",
    kEnd,

    // 31
    "The people that walked in darkness have seen a great light:",
    "they that dwell in the land of the shadow of death,",
    "upon them hath the light shined.",
    " - Isaiah 9:2, King James Version",
    kEnd,

    // 32
    "The light of the body is the eye: if therefore thine eye be single,",
    "thy whole body shall be full of light.",
    " - Matthew 6:22, King James Version",
    kEnd,

    // 33
    "Two mirrors make a pattern; three mirrors make a world.",
    " - Mirror maker's saying",
    kEnd,

    // 34
    "The pattern never ends; it only changes.",
    kEnd,

    // 35
    "Glass is only sand that has seen the fire;",
    "breathe into it gently, for what you shape today",
    "will hold the light long after you are gone.",
    " - Glassblower's saying",
    kEnd,

    // 36
    "Only that day dawns to which we are awake. There is more day to dawn.",
    "The sun is but a morning star.",
    " - Henry David Thoreau, Walden",
    kEnd,

    // 37
    "Now Israel loved Joseph more than all his children,",
    "because he was the son of his old age:",
    "and he made him a coat of many colours.",
    " - Genesis 37:3, King James Version",
    kEnd,

    // 38
    "Now, here, you see, it takes all the running you can do,",
    "to keep in the same place.",
    " - Lewis Carroll, Through the Looking-Glass",
    kEnd,

    // 39
    "Ah, but a man's reach should exceed his grasp,",
    "Or what's a heaven for?",
    " - Robert Browning, Andrea del Sarto",
    kEnd,

    // 40
    "The One remains, the many change and pass;",
    "Heaven's light forever shines, Earth's shadows fly;",
    "Life, like a dome of many-coloured glass,",
    "Stains the white radiance of Eternity,",
    "Until Death tramples it to fragments.",
    " - Percy Bysshe Shelley, Adonais",
    kEnd,

    // 41
    "Measure twice, cut once, and polish the mirror three times:",
    "a speck of dust on the glass",
    "is a boulder in the picture.",
    " - Workshop saying",
    kEnd,

    // 42
    "The world is charged with the grandeur of God.",
    "It will flame out, like shining from shook foil;",
    " - Gerard Manley Hopkins, God's Grandeur",
    kEnd,

    // 43
    "Glory be to God for dappled things --",
    "For skies of couple-colour as a brinded cow;",
    "For rose-moles all in stipple upon trout that swim;",
    "Fresh-firecoal chestnut-falls; finches' wings;",
    "Landscape plotted and pieced -- fold, fallow, and plough;",
    " - Gerard Manley Hopkins, Pied Beauty",
    kEnd,

    // 44
    "Red sky at night, shepherd's delight;",
    "Red sky in the morning, shepherd's warning.",
    " - Weather proverb",
    kEnd,

    // 45
    "Lead the line and cut the pane,",
    "Set the ruby by the blue;",
    "When the sun comes through again",
    "The whole church floor is coloured too.",
    " - Glazier's rhyme",
    kEnd,

    // 46
    "The trumpet of a prophecy! O, Wind,",
    "If Winter comes, can Spring be far behind?",
    " - Percy Bysshe Shelley, Ode to the West Wind",
    kEnd,
};

// Counts elements, not text lines: the 47 closing lines are included. It is also the index one
// past the last element, the value that the final slot of kStarts comes to hold.
constexpr std::size_t kTableLines = std::size(QuoteTable);

// Where each entry starts in QuoteTable; entry k runs up to the kEnd before Start[k + 1].
constexpr std::array<std::size_t, kQuoteCount + 1> EntryStarts() {
  // One slot more than there are entries. Slot 47 gives the last entry an upper limit, so
  // QuoteLines can read slot k + 1 for k = 46 without a special case.
  std::array<std::size_t, kQuoteCount + 1> starts{};
  std::size_t entry = 0;
  // Entry 0 follows no closing line, so the loop cannot find its start.
  starts[0] = 0;
  for (std::size_t i = 0; i < kTableLines; ++i) {
    // The increment comes first, so the slot written is the following entry's. Entry 0 has five
    // lines and closes at index 5, giving starts[1] = 6; entry 1 has eight lines at 6 to 13 and
    // closes at 14, giving starts[2] = 15. The last closing line is met with entry at 46 and fills
    // slot 47. The test on entry keeps surplus closing lines from writing past the array, which
    // leaves it to the count check below to report them.
    if (QuoteTable[i].empty() && entry < kQuoteCount) starts[++entry] = i + 1;
  }
  return starts;
}

// Looks at closing lines only, so text behind the last one goes uncounted. It scans the table
// itself because EntryStarts stops at 47 entries and could not show a surplus.
constexpr std::size_t CountEntries() {
  std::size_t n = 0;
  for (std::string_view line : QuoteTable) n += line.empty() ? 1 : 0;
  return n;
}

// A forgotten closing line would run two entries together and leave 46. Slot 47 of the starts
// would then keep its 0, and QuoteLines(46) would compute its end as 0 - 1, which wraps round to a
// huge std::size_t. This check turns that into a compile error, and also catches a kQuoteCount
// changed without the table.
static_assert(CountEntries() == kQuoteCount, "every entry is closed by kEnd");
// Text after the 47th closing line would pass the count above, yet belong to no entry. With both
// checks met, the last slot of kStarts equals kTableLines.
static_assert(QuoteTable[kTableLines - 1].empty(), "the last entry is closed too");

// Worked out by the compiler, so no scan happens at run time and the values are ready before any
// dynamic initialization. It begins 0, 6, 15, 20: entries of five, eight and four lines, each with
// its closing line.
constexpr std::array<std::size_t, kQuoteCount + 1> kStarts = EntryStarts();

}  // namespace

// Hands out a view into QuoteTable rather than a copy. The closing line is left out, so
// FarewellQuote can write each element as it comes and needs no test for the end. The table is
// constant and has static lifetime, so the caller may keep the span.
std::span<const std::string_view> QuoteLines(int k) {
  // Both limits are tested while k is still signed. Cast first, -1 would become a huge index; and
  // k = 47 would find a slot in kStarts but then read slot 48, past its end. The empty span makes
  // a loop over the result run zero times.
  if (k < 0 || k >= kQuoteCount) return {};
  const std::size_t begin = kStarts[static_cast<std::size_t>(k)];
  // For k = 1 the next entry starts at 15, so this is 14. The subtraction cannot wrap, since each
  // slot after the first is at least 1.
  const std::size_t end = kStarts[static_cast<std::size_t>(k) + 1] - 1;  // the kEnd
  // The length leaves out element `end`: for k = 1 it is 14 - 6 = 8, seven lines of verse and the
  // attribution. Entry 34 gives a span of one line.
  return std::span<const std::string_view>(QuoteTable + begin, end - begin);
}

}  // namespace chroma
