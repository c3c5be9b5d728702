-- The classmate choice: five chalkboard cards, one for each classmate
-- ("btn01" Tobin .. "btn05" Rosalind). The native window writes each
-- classmate's name and best subjects on the card ("txt01_name",
-- "txt01_subjects" ...) and hides the cards of classmates already chosen,
-- their texts with them. The title stays below the subtitles' two lines.
-- The choice is made looking at the five seated classmates (their faces
-- between y 357 and 407 of that shot, left to right in the cards' order):
-- each card stands below its classmate's face, on the pedestal, above the
-- stage's buttons (from y 550).

local chalk = { "fonts/chalk.mvec", 24, Color(242, 242, 232) }
local small = { "fonts/chalk.mvec", 17, Color(220, 232, 220) }
local shadow = { "fonts/chalk.mvec", 24, Color(0, 0, 0, 160) }
local card = { "ui/chalk_card_normal.png", "ui/chalk_card_pressed.png", "ui/chalk_card_rollover.png" }
local centred = kHAlignCenter + kVAlignCenter

local screen = { name = "chooseclassmate", x = 0, y = 0, w = 800, h = 600,
    Text{ name = "classmate_title_shadow", x = 2, y = 142, w = 800, h = 50, label = "classmate_title",
        font = { "fonts/chalkboard.mvec", 36, Color(0, 0, 0, 180) }, flags = centred },
    Text{ name = "classmate_title", x = 0, y = 140, w = 800, h = 50, label = "classmate_title",
        font = { "fonts/chalkboard.mvec", 36, Color(255, 226, 120) }, flags = centred },
}
for i = 1, 5 do
    local x = 40 + (i - 1) * 146
    local id = string.format("%02d", i)
    -- The texts lie on the card, so a used classmate's card goes with them.
    table.insert(screen, Button{ name = "btn" .. id, x = x, y = 414, w = 136, h = 134, graphics = card,
        sound = "sfx/ButtonPush.ogg", rolloversound = "sfx/rollover.ogg",
        SelectLayer(-1),
        Text{ name = "txt" .. id .. "_name_shadow1", x = 2, y = 10, w = 136, h = 32, label = "", font = shadow,
            flags = centred },
        Text{ name = "txt" .. id .. "_name", x = 0, y = 8, w = 136, h = 32, label = "", font = chalk,
            flags = centred },
        Text{ name = "txt" .. id .. "_best", x = 0, y = 44, w = 136, h = 22, label = "classmate_best", font = small,
            flags = centred },
        Text{ name = "txt" .. id .. "_subjects", x = 6, y = 66, w = 124, h = 60, label = "", font = small,
            flags = centred },
    })
end

Window(screen)()
